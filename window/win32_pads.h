#pragma once

// The Windows pad reader behind tavn_pad_win32.cpp, over the functions it
// calls (the system's, or a test's stand-ins). Windows only.

#include <windows.h>
#include <mmsystem.h>
#include <xinput.h>

#include <array>
#include <string>
#include <vector>

#include "base/clock.h"
#include "window/tavn_pad.h"

// XInput and the system joystick API as the reader calls them; a null
// function is an API that is not there.
struct Win32PadApi {
    DWORD(WINAPI* xinputGetState)(DWORD user, XINPUT_STATE* state) = nullptr;
    UINT(WINAPI* joyGetNumDevs)() = nullptr;
    MMRESULT(WINAPI* joyGetPosEx)(UINT id, JOYINFOEX* info) = nullptr;
    MMRESULT(WINAPI* joyGetDevCapsA)(UINT_PTR id, JOYCAPSA* caps, UINT size) = nullptr;
};

// Up to four XInput pads, and joysticks of the joystick API (where it is
// given) while no XInput pad is connected (XInput pads show there too). Connected pads are read at
// most every kPollMs; new ones are looked for at most every kLookMs.
class Win32Pads {
public:
    static constexpr int kPollMs = 8;
    static constexpr int kLookMs = 1000;
    static constexpr UINT kXInputUsers = 4;
    static constexpr UINT kMaxJoysticks = 16;

    explicit Win32Pads(Win32PadApi api) : api_(api) {}

    void Read(TavnPadReadout* out);
    std::vector<TavnPadInfo> List();
    // Calls into the API so far (the cost a test can count).
    long long Calls() const { return calls_; }

private:
    enum class Source { None, XInput, Joystick };
    struct Slot {
        Source source = Source::None;
        UINT index = 0;  // XInput user or joystick id
        std::string name;
        ombrix::PadState state;
    };

    bool ReadXInput(UINT user, ombrix::PadState* state);
    bool ReadJoystick(UINT id, ombrix::PadState* state);
    std::string JoystickName(UINT id);
    bool Has(Source source, UINT index) const;
    bool AnyOpen() const;
    bool AnyXInput() const;
    void Look(TavnPadReadout* out);

    Win32PadApi api_;
    std::array<Slot, ombrix::kMaxPads> slots_{};
    ombrix::ClockTicks lastPoll_ = 0;
    ombrix::ClockTicks lastLook_ = 0;
    bool polled_ = false;
    bool looked_ = false;
    long long calls_ = 0;
};
