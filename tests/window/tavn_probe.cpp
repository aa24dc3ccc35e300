// Opens the real main window and reports on standard output, one line each,
// what the framework delivers: key codes with key states, characters, mouse
// events, close requests, exposures and the first frame's pixels. Driven by
// tavn_e2e.sh with xdotool.
//
//   tavn_probe            event mode; the fourth close request is granted
//   tavn_probe twice      opens the window twice (fatal error)
//   tavn_probe single     presents a single-buffered window (fatal error)

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/clock.h"
#include "window/host_key.h"
#include "window/tavn.h"

namespace {

namespace hk = ombrix::hostkey;

int g_closeRequests = 0;

bool OnClose(void*) {
    ++g_closeRequests;
    std::printf("close %d\n", g_closeRequests);
    std::fflush(stdout);
    return g_closeRequests >= 4;
}

// Pixels of the back buffer that are not white, read before the swap.
int NonWhitePixels(int w, int h) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int n = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i] != 255 || rgba[i + 1] != 255 || rgba[i + 2] != 255) ++n;
    }
    return n;
}

void ReportKey(int key) {
    std::printf("key %d %s held=%d shift=%d lshift=%d rshift=%d ctrl=%d lctrl=%d alt=%d lalt=%d\n", key,
                ombrix::HostKeyNameOf(key), TavnIsKeyDown(key), TavnIsKeyDown(hk::SHIFT),
                TavnIsKeyDown(hk::LEFT_SHIFT), TavnIsKeyDown(hk::RIGHT_SHIFT), TavnIsKeyDown(hk::CTRL),
                TavnIsKeyDown(hk::LEFT_CTRL), TavnIsKeyDown(hk::ALT), TavnIsKeyDown(hk::LEFT_ALT));
    if (key == hk::F2) {
        // An empty mouse queue reads the cursor now.
        int l = -1, m = -1, r = -1, x = -1, y = -1;
        while (TavnNextMouseEvent(&l, &m, &r, &x, &y) != TavnMouseNone) {
        }
        const int kind = TavnNextMouseEvent(&l, &m, &r, &x, &y);
        std::printf("cursor %d %d %d %d %d %d\n", kind, l, m, r, x, y);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "events";
    const bool single = std::strcmp(mode, "single") == 0;
    TavnOpenMainWindow(0, 0, 640, 480, !single);
    if (std::strcmp(mode, "twice") == 0) TavnOpenMainWindow(0, 0, 640, 480, true);
    TavnGoToProgramDirectory();
    TavnSetCloseHandler(OnClose, nullptr);
    std::printf("cwd %s\n", std::filesystem::current_path().string().c_str());
    int w = 0, h = 0;
    TavnClientSize(&w, &h);
    std::printf("ready %d %d\n", w, h);
    std::fflush(stdout);
    if (single) TavnSwapBuffers();

    bool firstFrame = true;
    int shiftHeld = 0;
    const ombrix::ClockTicks start = ombrix::ClockNow();
    while (ombrix::ElapsedMilliseconds(start, ombrix::ClockNow()) < 120000) {
        TavnPumpEvents();
        for (int key = TavnNextKey(); key != 0; key = TavnNextKey()) ReportKey(key);
        for (int c = TavnNextChar(); c != 0; c = TavnNextChar()) std::printf("char %d\n", c);
        int l, m, r, x, y;
        for (int kind = TavnNextMouseEvent(&l, &m, &r, &x, &y); kind != TavnMouseNone;
             kind = TavnNextMouseEvent(&l, &m, &r, &x, &y)) {
            std::printf("mouse %d %d %d %d %d %d\n", kind, l, m, r, x, y);
        }
        if (TavnIsKeyDown(hk::SHIFT) != shiftHeld) {
            shiftHeld = !shiftHeld;
            std::printf("state shift %d\n", shiftHeld);
        }
        if (TavnTakeExposure()) {
            std::printf("expose\n");
            TavnClientSize(&w, &h);
            glViewport(0, 0, w, h);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (firstFrame) {
                std::printf("frame %d %d nonwhite %d\n", w, h, NonWhitePixels(w, h));
                firstFrame = false;
            }
            TavnSwapBuffers();
        }
        std::fflush(stdout);
        TavnDelay(1);
    }
    std::printf("timeout\n");
    return 3;
}
