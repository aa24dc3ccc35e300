#include "base/language.h"

#include <atomic>

namespace ombrix {
namespace {

std::atomic<Language> g_language{Language::English};

}  // namespace

std::optional<Language> LanguageFromCode(std::string_view code) {
    if (code == "en") return Language::English;
    if (code == "ja") return Language::Japanese;
    return std::nullopt;
}

std::string_view LanguageCode(Language language) {
    return language == Language::Japanese ? "ja" : "en";
}

Language LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
    for (std::string_view value : {lcAll, lcMessages, lang}) {
        if (value.empty()) continue;
        const bool japanese = value.substr(0, 2) == "ja" &&
                              (value.size() == 2 || value[2] == '_' || value[2] == '.' || value[2] == '@');
        return japanese ? Language::Japanese : Language::English;
    }
    return Language::English;
}

void SetDisplayLanguage(Language language) {
    g_language.store(language);
}

Language DisplayLanguage() {
    return g_language.load();
}

}  // namespace ombrix
