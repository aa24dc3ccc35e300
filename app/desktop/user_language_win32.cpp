/*
 * Compares the primary language alone, so the UI language's sublanguage makes no difference.
 */
#include <windows.h>

#include "app/desktop/user_language.h"

namespace ombrix {

Language UserLanguage() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::Japanese
                                                                      : Language::English;
}

}  // namespace ombrix
