// The default loader: the window framework's current context.
#include "render/vek_gl.h"
#include "window/tavn.h"

VekGLLoader VekDefaultGLLoader() {
    return TavnGetProcAddress;
}
