// The SDL pump fed with synthetic events (no display needed). With no window
// open the backend's window id is 0, so events pushed with id 0 count as the
// main window's.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/host_key.h"
#include "window/tavn.h"

namespace {

namespace hk = ombrix::hostkey;

// Pushes events into SDL's queue, runs TavnPumpEvents, then reads what came out through the free
// Tavn functions. Those queues and the close handler outlive a single test, so the fixture resets
// them around each one. Only SDL's event subsystem is started.
class TavnPumpSdl : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override {
        // SDL's queue goes first and then the pump's key and character queues, so leftovers of an
        // earlier test cannot show up in exact comparisons.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Drain();
    }
    // Tests register handlers with the address of a local variable. Removing the handler here
    // keeps a later test's pump from calling it with a dangling pointer.
    void TearDown() override { TavnSetCloseHandler(nullptr, nullptr); }

    static void Drain() {
        while (TavnNextKey() != 0) {
        }
        while (TavnNextChar() != 0) {
        }
    }
    static void PushUser(int n) {
        for (int i = 0; i < n; ++i) {
            SDL_Event e = {};
            e.type = SDL_USEREVENT;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
    }
    static int PendingUser() {
        // With a null buffer SDL_PeepEvents only counts, so the events stay queued and the count
        // can be taken between pumps.
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT);
    }
    static void PushKey(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void PushText(const char* utf8) {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        // SDL's text field is a fixed array inside the event, so a longer string would be cut to
        // fit.
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        SDL_PushEvent(&e);
    }
    static void PushClose() {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&e);
    }
    // Empties the key queue while collecting it; 0 marks the end, so a second call without another
    // pump returns nothing.
    static std::vector<int> Keys() {
        std::vector<int> v;
        for (int k = TavnNextKey(); k != 0; k = TavnNextKey()) v.push_back(k);
        return v;
    }
    static std::vector<int> Chars() {
        std::vector<int> v;
        for (int c = TavnNextChar(); c != 0; c = TavnNextChar()) v.push_back(c);
        return v;
    }
};

// One pump ends after ten user events: 15 pushed leave 5, and the second pump takes those.
TEST_F(TavnPumpSdl, StopsAfterTenUserEvents) {
    PushUser(15);
    TavnPumpEvents();
    EXPECT_EQ(PendingUser(), 5);
    TavnPumpEvents();
    EXPECT_EQ(PendingUser(), 0);
}

// Seven key presses and two texts go in; six keys and four characters come out. The A press alone
// yields no character, as 'a' arrives with the text event, while Tab (9) and Ctrl+C (3) are made
// from the key press.
TEST_F(TavnPumpSdl, KeyDownsAndTheCharactersSdlDoesNotGive) {
    PushKey(SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    PushText("a");
    PushKey(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE);
    PushKey(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
    PushKey(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT);
    PushKey(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM);
    // The same scancode as the line before, so only the keysym and modifier can tell the pump to
    // report END instead of TEN1.
    PushKey(SDL_SCANCODE_KP_1, SDLK_END, KMOD_NONE);  // NumLock off
    // The two UTF-8 bytes decode to one character: 0x03 shifted left by 6, plus 0x29, is 0xE9.
    PushText("\xC3\xA9");
    TavnPumpEvents();
    EXPECT_EQ(Keys(), (std::vector<int>{hk::A, hk::TAB, hk::C, hk::SHIFT, hk::TEN1, hk::END}));
    EXPECT_EQ(Chars(), (std::vector<int>{'a', 9, 3, 0xE9}));
}

// Alt+Tab and Alt+Space leave no key, and Alt+F4 becomes a close request rather than an F4 key, so
// eight presses give five keys and one call of the handler.
TEST_F(TavnPumpSdl, AltKeepsOnlyItsSetAndF10AndAltF4AsksToClose) {
    int closes = 0;
    TavnSetCloseHandler(
        [](void* c) {
            ++*static_cast<int*>(c);
            return false;
        },
        &closes);
    PushKey(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    PushKey(SDL_SCANCODE_A, SDLK_a, KMOD_LALT);
    PushKey(SDL_SCANCODE_9, SDLK_9, KMOD_LALT);
    PushKey(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LALT);      // the platform's
    PushKey(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LALT);  // the platform's
    PushKey(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    PushKey(SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE);
    PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT);
    TavnPumpEvents();
    EXPECT_EQ(Keys(), (std::vector<int>{hk::ALT, hk::A, hk::K9, hk::F10, hk::ENTER}));
    EXPECT_EQ(Chars(), std::vector<int>{});  // no characters while Alt is held
    EXPECT_EQ(closes, 1);
}

// The handler returns false, which refuses the request. A refusal must not silence later ones: two
// window closes and one SDL_QUIT make three calls.
TEST_F(TavnPumpSdl, RefusedCloseRequestsAndQuitReachTheHandlerEachTime) {
    int closes = 0;
    TavnSetCloseHandler(
        [](void* c) {
            ++*static_cast<int*>(c);
            return false;
        },
        &closes);
    PushClose();
    TavnPumpEvents();
    PushClose();
    TavnPumpEvents();
    EXPECT_EQ(closes, 2);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    TavnPumpEvents();
    EXPECT_EQ(closes, 3);
}

TEST_F(TavnPumpSdl, ReentryFromAHandlerReturnsAtOnce) {
    struct Probe {
        // Starts at -1 so that a handler that never ran cannot be mistaken for an empty queue.
        int pendingAfterNestedPump = -1;
    } probe;
    TavnSetCloseHandler(
        [](void* c) {
            // These three events are the evidence: had the nested pump done any work, fewer than
            // three would be pending afterwards.
            PushUser(3);
            TavnPumpEvents();
            static_cast<Probe*>(c)->pendingAfterNestedPump = PendingUser();
            return false;
        },
        &probe);
    PushClose();
    TavnPumpEvents();
    EXPECT_EQ(probe.pendingAfterNestedPump, 3);
    TavnPumpEvents();  // SDL hands out events pushed during a pump in the next one
    EXPECT_EQ(PendingUser(), 0);
}

// A wheel value of 2 gives two key entries and -1 gives one. The wheel and key events with window
// id 77 must add nothing.
TEST_F(TavnPumpSdl, WheelNotchesAndMouseOfOtherWindowsIgnored) {
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    SDL_PushEvent(&e);
    e.wheel.y = -1;
    SDL_PushEvent(&e);
    // The event is reused, which works because SDL_PushEvent copies it into the queue.
    e.wheel.y = 1;
    e.wheel.windowID = 77;  // another window's
    SDL_PushEvent(&e);
    SDL_Event k = {};
    k.type = SDL_KEYDOWN;
    k.key.windowID = 77;
    k.key.keysym.scancode = SDL_SCANCODE_B;
    k.key.keysym.sym = SDLK_b;
    SDL_PushEvent(&k);
    TavnPumpEvents();
    EXPECT_EQ(Keys(), (std::vector<int>{hk::WHEELUP, hk::WHEELUP, hk::WHEELDOWN}));
}

}  // namespace
