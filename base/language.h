#pragma once

#include <optional>
#include <string_view>

// The language the program speaks to its user in (the panel, the console,
// --help); the log stays English.
namespace ombrix {

enum class Language { English, Japanese };

// "en" or "ja", as --lang and the settings write it.
std::optional<Language> LanguageFromCode(std::string_view code);
std::string_view LanguageCode(Language language);

// The language of the first locale variable that is set and not empty, in
// the order LC_ALL, LC_MESSAGES, LANG: Japanese for "ja" and "ja_*", English
// for any other value and when none is set.
Language LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);

// The language of the running program, English until set.
void SetDisplayLanguage(Language language);
Language DisplayLanguage();

}  // namespace ombrix
