#pragma once

#include "base/language.h"

namespace ombrix {

// Japanese when the user's language is Japanese (Windows: the user's UI
// language; elsewhere LC_ALL, LC_MESSAGES, then LANG), else English.
Language UserLanguage();

}  // namespace ombrix
