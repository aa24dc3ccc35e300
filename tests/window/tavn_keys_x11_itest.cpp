// The SDL backend's held keys on a real X server, as DIRECT mode reads them:
// a key that goes down and up again before a single pump (a tool that sends
// keys, a remote desktop, a busy machine) still counts as held for that
// pump's reads, so the controller gives one press and one release.

// googletest and our headers before Xlib, whose macros (None, True, Status)
// clash with their names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "keyboard/keyboard_controller.h"
#include "window/host_key.h"
#include "window/tavn.h"
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on

namespace ombrix {
namespace {

// Another client of the X server sends the window the key's press and
// release, as a keyboard would through the server.
void TapKeyFromAnotherClient(unsigned long window, KeySym sym) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    for (int type : {KeyPress, KeyRelease}) {
        XKeyEvent e = {};
        e.type = type;
        e.display = d;
        e.window = window;
        e.root = DefaultRootWindow(d);
        e.same_screen = 1;
        e.keycode = XKeysymToKeycode(d, sym);
        XSendEvent(d, window, 1, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&e));
    }
    XSync(d, 0);
    XCloseDisplay(d);
}

class Controller : public KeyboardController {
public:
    using KeyboardController::Queue;
};

TEST(TavnKeysX11, ADownAndUpBeforeOnePumpGiveDirectOnePressAndOneRelease) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under an X server";
    TavnOpenMainWindow(0, 0, 160, 120, true);
    SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &wm));
    const unsigned long window = wm.info.x11.window;
    // Keys count only while the window has the keyboard focus.
    for (int i = 0; i < 200 && SDL_GetKeyboardFocus() != sdlWindow; ++i) {
        SDL_SetWindowInputFocus(sdlWindow);
        TavnPumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(SDL_GetKeyboardFocus(), sdlWindow);
    while (TavnNextKey() != 0 || TavnNextChar() != 0) TavnPumpEvents();

    Controller c;
    c.SetKeyStateQuery([](HostKey key) { return TavnIsKeyDown(key) != 0; });
    c.SetInputMode(kModeDirect);
    TapKeyFromAnotherClient(window, XK_a);
    // Both events wait in SDL's queue before the pump takes them.
    for (int i = 0; i < 100 && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYUP, SDL_KEYUP) == 0; ++i) {
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
    for (int turn = 0; turn < 3; ++turn) {
        TavnPumpEvents();
        while (TavnNextKey() != 0 || TavnNextChar() != 0) {
        }
        c.ProcessHeldKeys();
    }
    const std::vector<KeyEvent> queued(c.Queue().Events().begin(), c.Queue().Events().end());
    EXPECT_EQ(queued, (std::vector<KeyEvent>{{1, fmkey::A}, {0, fmkey::A}}));
}

}  // namespace
}  // namespace ombrix
