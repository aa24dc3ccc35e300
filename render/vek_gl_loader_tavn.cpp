// The default loader: the window framework's current context.
#include <cstdint>

#include "render/vek_gl.h"
#include "window/tavn.h"

namespace {

void* TavnLoader(const char* name) {
    void* proc = TavnGetProcAddress(name);
    // Some Windows drivers answer a missing function with 1, 2, 3 or -1.
    const auto value = reinterpret_cast<std::intptr_t>(proc);
    if (value == 1 || value == 2 || value == 3 || value == -1) return nullptr;
    return proc;
}

}  // namespace

VekGLLoader VekDefaultGLLoader() { return TavnLoader; }
