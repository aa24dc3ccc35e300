#include "app/desktop/utf8_console.h"

namespace ombrix {

void UseUtf8Console() {}

}  // namespace ombrix
