// Preloaded into the Linux program by the benchmark (LD_PRELOAD): every
// presented frame becomes a line "<CLOCK_MONOTONIC ns> <ready>" in the file
// named by OMBRIX_FRAME_LOG, where ready is 1 when the frame's status line
// holds the green of "Ready". The program itself is not changed.
#include <GL/gl.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using SwapFn = void (*)(void*);

std::FILE* Log() {
    static std::FILE* log = [] {
        const char* path = std::getenv("OMBRIX_FRAME_LOG");
        return path ? std::fopen(path, "w") : nullptr;
    }();
    return log;
}

// The status line, 8..408 x 72..104 in window pixels (y down).
bool StatusIsGreen() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int height = viewport[3];
    if (height < 104) return false;
    std::vector<unsigned char> pixels(400 * 32 * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(8, height - 104, 400, 32, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int green = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        green += pixels[i] == 0 && pixels[i + 1] == 128 && pixels[i + 2] == 0;
    }
    return green >= 20;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(void* window) {
    static const SwapFn real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (std::FILE* log = Log()) {
        const bool ready = StatusIsGreen();
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(log, "%lld %d\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                     ready ? 1 : 0);
        std::fflush(log);
    }
    if (real) real(window);
}
