// Builds without the window framework have no context to ask.
#include "render/vek_gl.h"

VekGLLoader VekDefaultGLLoader() {
    return nullptr;
}
