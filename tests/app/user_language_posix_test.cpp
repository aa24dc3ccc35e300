/*
 * Checks UserLanguage against the real process environment: each step rewrites LC_ALL, LC_MESSAGES
 * and LANG through one LocaleVariables object and asks again. That object reads the three values
 * when it is built and writes them back when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/desktop/user_language.h"

namespace ombrix {
namespace {

// Sets the three locale variables for the test and puts them back after.
class LocaleVariables {
public:
    LocaleVariables() {
        for (int i = 0; i < 3; ++i) {
            const char* v = std::getenv(kNames[i]);
            // Copied into a string, because a later setenv may invalidate the pointer getenv gave.
            // nullopt keeps a variable that was not set apart from one set to nothing.
            saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    ~LocaleVariables() {
        for (int i = 0; i < 3; ++i) Put(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    void Set(const char* lcAll, const char* lcMessages, const char* lang) {
        Put("LC_ALL", lcAll);
        Put("LC_MESSAGES", lcMessages);
        Put("LANG", lang);
    }

private:
    static void Put(const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            // A null value removes the variable, which setenv cannot do.
            unsetenv(name);
        }
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved_[3];
};

TEST(UserLanguage, ReadsLcAllThenLcMessagesThenLang) {
    LocaleVariables vars;
    vars.Set(nullptr, nullptr, "ja_JP.UTF-8");
    EXPECT_EQ(UserLanguage(), Language::Japanese);
    // From here the variables disagree, so the answer shows which one was read.
    vars.Set(nullptr, "ja_JP.UTF-8", "en_US.UTF-8");
    EXPECT_EQ(UserLanguage(), Language::Japanese);
    vars.Set("ja_JP.UTF-8", "C", "C");
    EXPECT_EQ(UserLanguage(), Language::Japanese);
    vars.Set("en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8");
    EXPECT_EQ(UserLanguage(), Language::English);
    vars.Set("", "", "ja_JP.UTF-8");  // set but empty counts as not set
    EXPECT_EQ(UserLanguage(), Language::Japanese);
    vars.Set(nullptr, nullptr, nullptr);
    EXPECT_EQ(UserLanguage(), Language::English);
}

}  // namespace
}  // namespace ombrix
