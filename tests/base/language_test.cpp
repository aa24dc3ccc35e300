/*
 * Feeds locale strings straight to LanguageOfLocale, leaving the environment alone, and checks
 * that language codes survive the trip to text and back.
 */
#include "base/language.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(Language, TheFirstLocaleVariableSetDecides) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    };
    using enum Language;
    // An empty string stands for a variable not set. In {"", "C", "ja_JP.UTF-8"} the C in second
    // place already decides for English, so the Japanese LANG is not reached.
    const Case cases[] = {
        {"", "", "", English},
        {"", "", "ja_JP.UTF-8", Japanese},
        {"", "", "ja", Japanese},
        {"", "ja_JP.eucJP", "en_US.UTF-8", Japanese},
        {"", "C", "ja_JP.UTF-8", English},
        {"ja_JP.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8", Japanese},
        {"C.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", English},
        {"", "", "ja@cjknarrow", Japanese},
        {"", "", "jam_JM", English},  // Jamaican, not Japanese
        {"", "", "POSIX", English},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageOfLocale(c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
    }
}

TEST(Language, CodesRoundTripAndNothingElseIsALanguage) {
    for (Language l : {Language::English, Language::Japanese})
        EXPECT_EQ(LanguageFromCode(LanguageCode(l)), l);
    // Codes match exactly: other case, a whole locale name or a leading space gives no language.
    for (const char* bad : {"", "EN", "jp", "ja_JP", "english", " ja"})
        EXPECT_FALSE(LanguageFromCode(bad)) << bad;
}

}  // namespace
}  // namespace ombrix
