// The idle wait of the SDL backend on a real X server, with a pty standing in
// for the serial line: it wakes for window input, for data and for a hang-up
// on the descriptor, and otherwise sleeps until its time is up.

// googletest before Xlib, whose macros (None, True) clash with its names.
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on
#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "window/tavn.h"

namespace {

using Clock = std::chrono::steady_clock;

// A serial line: the program's end and the device's end of a pty.
class Line {
public:
    Line() {
        device_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(device_);
        unlockpt(device_);
        program_ = open(ptsname(device_), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        tcgetattr(program_, &t);
        cfmakeraw(&t);
        tcsetattr(program_, TCSANOW, &t);
    }
    ~Line() {
        HangUp();
        close(program_);
    }
    std::intptr_t Handle() const { return program_; }
    void Send(char c) { ASSERT_EQ(write(device_, &c, 1), 1); }
    void HangUp() {
        if (device_ >= 0) close(device_);
        device_ = -1;
    }
    void Drain() {
        char buffer[64];
        while (read(program_, buffer, sizeof buffer) > 0) {
        }
    }

private:
    int device_ = -1;
    int program_ = -1;
};

// Another client of the X server: it sends the window a key press, as a
// keyboard would through the server.
void PressKeyFromAnotherClient(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XKeyEvent e = {};
    e.type = KeyPress;
    e.display = d;
    e.window = window;
    e.root = DefaultRootWindow(d);
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(d, XK_a);
    XSendEvent(d, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
    XCloseDisplay(d);
}

class TavnWaitX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under an X server";
        TavnOpenMainWindow(0, 0, 160, 120, true);
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &wm));
        ASSERT_EQ(wm.subsystem, SDL_SYSWM_X11);
        window_ = wm.info.x11.window;
    }
    // Pumps until nothing is left: the window's own start-up events.
    void SetUp() override {
        for (int i = 0; i < 200 && TavnWaitForInput(50, kTavnNoHandle) != TavnWakeTimeout; ++i) Settle();
    }
    static void Settle() {
        TavnPumpEvents();
        TavnTakeExposure();
        while (TavnNextKey() != 0 || TavnNextChar() != 0) {
        }
        int l, m, r, x, y;
        while (TavnNextMouseEvent(&l, &m, &r, &x, &y) != TavnMouseNone) {
        }
    }
    // Long enough for anything that wakes it; the backend may still end a
    // wait after a slice of its own (far longer than the 20 ms triggers).
    static int WaitLong(std::intptr_t handle) { return TavnWaitForInput(20000, handle); }

    static unsigned long window_;
    Line line;
};

unsigned long TavnWaitX11::window_ = 0;

TEST_F(TavnWaitX11, SleepsUntilItsTimeWithNothingToWakeIt) {
    const auto start = Clock::now();
    EXPECT_EQ(TavnWaitForInput(200, line.Handle()), TavnWakeTimeout);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(190));  // slept, not polled
}

TEST_F(TavnWaitX11, WakesForAKeyPress) {
    std::thread press([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PressKeyFromAnotherClient(window_);
    });
    EXPECT_EQ(WaitLong(line.Handle()), TavnWakeInput);
    press.join();
}

TEST_F(TavnWaitX11, WakesForSerialInputThenForTheHangUp) {
    std::thread device([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        line.Send('C');
    });
    EXPECT_EQ(WaitLong(line.Handle()), TavnWakeHandle);
    device.join();
    line.Drain();
    EXPECT_EQ(TavnWaitForInput(0, line.Handle()), TavnWakeTimeout);  // read: nothing left

    std::thread unplug([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        line.HangUp();
    });
    EXPECT_EQ(WaitLong(line.Handle()), TavnWakeHangUp);
    unplug.join();
}

// Several lines at once: the wait says which showed data and which hung up,
// passing over a slot without a handle.
TEST_F(TavnWaitX11, TellsEachOfSeveralHandles) {
    Line quiet, talking, unplugged;
    talking.Send('C');
    unplugged.HangUp();
    const std::intptr_t handles[] = {quiet.Handle(), kTavnNoHandle, talking.Handle(), unplugged.Handle()};
    int wakes[4] = {-1, -1, -1, -1};
    EXPECT_EQ(TavnWaitForHandles(20000, handles, 4, wakes), TavnWakeHangUp);
    EXPECT_EQ(wakes[0], TavnWakeTimeout);
    EXPECT_EQ(wakes[1], TavnWakeTimeout);
    EXPECT_EQ(wakes[2], TavnWakeHandle);
    EXPECT_EQ(wakes[3], TavnWakeHangUp);

    const std::intptr_t calm[] = {quiet.Handle(), kTavnNoHandle};
    EXPECT_EQ(TavnWaitForHandles(0, calm, 2, wakes), TavnWakeTimeout);
    EXPECT_EQ(wakes[0], TavnWakeTimeout);
}

// An exit signal (Ctrl+C) that comes while the loop sleeps ends the sleep;
// the pump then hands it to the close handler.
TEST_F(TavnWaitX11, WakesForAnExitSignal) {
    static int closeRequests = 0;
    TavnSetCloseHandler([](void*) { return ++closeRequests, false; }, nullptr);
    const pthread_t loop = pthread_self();
    std::thread interrupt([loop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pthread_kill(loop, SIGINT);
    });
    EXPECT_EQ(WaitLong(kTavnNoHandle), TavnWakeInput);
    interrupt.join();
    TavnPumpEvents();
    EXPECT_EQ(closeRequests, 1);
    TavnSetCloseHandler(nullptr, nullptr);
}

// What the pump has queued and the loop has not taken yet, or a repaint to
// do, makes a turn due at once, whatever else is ready.
TEST_F(TavnWaitX11, InputAlreadyQueuedComesFirst) {
    line.Send('C');
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
    EXPECT_EQ(TavnWaitForInput(20000, line.Handle()), TavnWakeInput);  // SDL's queue
    TavnPumpEvents();
    EXPECT_EQ(TavnWaitForInput(20000, line.Handle()), TavnWakeInput);  // the exposure not yet taken
    EXPECT_EQ(TavnTakeExposure(), 1);
    EXPECT_EQ(TavnWaitForInput(20000, line.Handle()), TavnWakeHandle);
}

}  // namespace
