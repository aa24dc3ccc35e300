/*
 * An unset variable reaches LanguageOfLocale as an empty string, because getenv gives null for it.
 */
#include <cstdlib>

#include "app/desktop/user_language.h"

namespace ombrix {
namespace {

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

Language UserLanguage() {
    return LanguageOfLocale(Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG"));
}

}  // namespace ombrix
