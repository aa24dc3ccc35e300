/*
 * Sets the console's output code page, leaving its input one alone.
 */
#include <windows.h>

#include "app/desktop/utf8_console.h"

namespace ombrix {

void UseUtf8Console() {
    SetConsoleOutputCP(CP_UTF8);
}

}  // namespace ombrix
