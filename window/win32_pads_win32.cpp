/*
 * Turns XInput and joystick API readings into pad states held in a fixed set of slots. Read drives
 * it: it polls the open slots, drops those whose read fails, lets Look fill free slots at a slower
 * pace, then copies the slot states out. Between polls the caller gets the state cached in the
 * slot. Both readers write the state only once the API call has succeeded.
 */
#include <algorithm>

#include "window/win32_pads.h"

namespace {

using ombrix::kJoystickButtons;
using ombrix::PadButton;
using ombrix::PadState;

struct XInputButton {
    WORD mask;
    PadButton pad;
};

constexpr XInputButton kXInputButtons[] = {
    {XINPUT_GAMEPAD_A, PadButton::A},
    {XINPUT_GAMEPAD_B, PadButton::B},
    {XINPUT_GAMEPAD_X, PadButton::X},
    {XINPUT_GAMEPAD_Y, PadButton::Y},
    {XINPUT_GAMEPAD_BACK, PadButton::Back},
    {XINPUT_GAMEPAD_START, PadButton::Start},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, PadButton::LeftShoulder},
    {XINPUT_GAMEPAD_RIGHT_SHOULDER, PadButton::RightShoulder},
    {XINPUT_GAMEPAD_LEFT_THUMB, PadButton::LeftStick},
    {XINPUT_GAMEPAD_RIGHT_THUMB, PadButton::RightStick},
    {XINPUT_GAMEPAD_DPAD_UP, PadButton::Up},
    {XINPUT_GAMEPAD_DPAD_DOWN, PadButton::Down},
    {XINPUT_GAMEPAD_DPAD_LEFT, PadButton::Left},
    {XINPUT_GAMEPAD_DPAD_RIGHT, PadButton::Right},
};

// Keeps a value that 16 bits cannot hold from wrapping: negating a thumb stick's -32768 gives
// 32768, which becomes 32767.
std::int16_t Clamp16(long v) {
    return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767));
}

const char* SourceName(bool xinput) {
    return xinput ? "XInput" : "system joystick API: buttons 1-10, POV and X/Y axes";
}

}  // namespace

bool Win32Pads::ReadXInput(UINT user, PadState* state) {
    if (api_.xinputGetState == nullptr) return false;
    XINPUT_STATE x{};
    ++calls_;
    if (api_.xinputGetState(user, &x) != ERROR_SUCCESS) return false;
    *state = PadState{};
    for (const XInputButton& b : kXInputButtons) state->Set(b.pad, (x.Gamepad.wButtons & b.mask) != 0);
    state->stickX = x.Gamepad.sThumbLX;
    state->stickY = Clamp16(-static_cast<long>(x.Gamepad.sThumbLY));  // XInput's y grows upwards
    return true;
}

bool Win32Pads::ReadJoystick(UINT id, PadState* state) {
    if (api_.joyGetPosEx == nullptr) return false;
    JOYINFOEX j{};
    j.dwSize = sizeof(j);
    j.dwFlags = JOY_RETURNALL;
    ++calls_;
    if (api_.joyGetPosEx(id, &j) != JOYERR_NOERROR) return false;
    *state = PadState{};
    // The position in kJoystickButtons picks the bit, so entry 0 is bit 0. The table must stay
    // within 32 entries, the width of dwButtons.
    for (std::size_t b = 0; b < std::size(kJoystickButtons); ++b)
        state->Set(kJoystickButtons[b], (j.dwButtons & (1u << b)) != 0);
    // Moves the unsigned axis range onto the signed one: 0 becomes -32768, 32768 becomes 0 and
    // 65535 becomes 32767.
    state->stickX = Clamp16(static_cast<long>(j.dwXpos) - 32768);
    state->stickY = Clamp16(static_cast<long>(j.dwYpos) - 32768);
    // The centred value must be ruled out before the modulus: 65535 % 36000 is 29535, which would
    // press Up and Left.
    if ((j.dwPOV & 0xFFFF) != JOY_POVCENTERED) {
        // Hundredths of degrees clockwise from up; 45 degrees either side counts.
        const long pov = static_cast<long>(j.dwPOV % 36000);
        // Up spans the wrap at 0, hence the "or". The ranges overlap so that diagonals press two
        // buttons: 4500 gives Up and Right, while 9000 gives Right alone.
        state->Set(PadButton::Up, pov > 27000 || pov < 9000);
        state->Set(PadButton::Right, pov > 0 && pov < 18000);
        state->Set(PadButton::Down, pov > 9000 && pov < 27000);
        state->Set(PadButton::Left, pov > 18000);
    }
    return true;
}

std::string Win32Pads::JoystickName(UINT id) {
    JOYCAPSA caps{};
    if (api_.joyGetDevCapsA != nullptr && api_.joyGetDevCapsA(id, &caps, sizeof(caps)) == JOYERR_NOERROR &&
        caps.szPname[0] != '\0') {
        // strnlen keeps the copy inside the array should the name fill it without a terminator.
        return std::string(caps.szPname, strnlen(caps.szPname, sizeof(caps.szPname)));
    }
    return "Joystick " + std::to_string(id + 1);
}

bool Win32Pads::Has(Source source, UINT index) const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [&](const Slot& s) { return s.source == source && s.index == index; });
}

bool Win32Pads::AnyOpen() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.source != Source::None; });
}

bool Win32Pads::AnyXInput() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const Slot& s) { return s.source == Source::XInput; });
}

// New pads into free slots: XInput's first, then joysticks while XInput has none.
void Win32Pads::Look(TavnPadReadout* out) {
    // Puts a pad in the lowest free slot and reports it as connected under that slot's index.
    // False means no slot is free, which ends the search.
    const auto take = [&](Source source, UINT index, std::string name, const PadState& state) {
        const auto free = std::find_if(slots_.begin(), slots_.end(),
                                       [](const Slot& s) { return s.source == Source::None; });
        if (free == slots_.end()) return false;
        *free = Slot{source, index, std::move(name), state};
        out->changes.push_back({static_cast<std::size_t>(free - slots_.begin()), true, free->name});
        return true;
    };
    PadState state;
    for (UINT user = 0; user < kXInputUsers; ++user) {
        // Has comes first so that a pad already open is neither read again nor given a second
        // slot.
        if (Has(Source::XInput, user) || !ReadXInput(user, &state)) continue;
        if (!take(Source::XInput, user, "XInput pad " + std::to_string(user + 1), state)) return;
    }
    if (AnyXInput() || api_.joyGetNumDevs == nullptr) return;
    ++calls_;
    const UINT count = std::min(api_.joyGetNumDevs(), kMaxJoysticks);
    for (UINT id = 0; id < count; ++id) {
        if (Has(Source::Joystick, id) || !ReadJoystick(id, &state)) continue;
        if (!take(Source::Joystick, id, JoystickName(id), state)) return;
    }
}

void Win32Pads::Read(TavnPadReadout* out) {
    *out = TavnPadReadout{};
    const ombrix::ClockTicks now = ombrix::ClockNow();
    if (AnyOpen() && (!polled_ || ombrix::ElapsedMilliseconds(lastPoll_, now) >= kPollMs)) {
        polled_ = true;
        lastPoll_ = now;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            Slot& s = slots_[i];
            if (s.source == Source::None) continue;
            const bool read =
                s.source == Source::XInput ? ReadXInput(s.index, &s.state) : ReadJoystick(s.index, &s.state);
            if (read) continue;
            // Gone between two reads: its keys go with it.
            out->changes.push_back({i, false, s.name});
            // Cleared only after the change has taken the name. This also frees the slot for Look
            // below, so one readout can hold a removal and then an arrival for the same index.
            s = Slot{};
        }
    }
    if (!looked_ || ombrix::ElapsedMilliseconds(lastLook_, now) >= kLookMs) {
        looked_ = true;
        lastLook_ = now;
        Look(out);
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].source == Source::None) continue;
        out->pads[i] = slots_[i].state;
        // Set only when a pad is open; otherwise it keeps the default of TavnPadReadout.
        out->pollMs = kPollMs;
    }
}

// Going through Read holds the listing to the same intervals, so a newly plugged pad may not show
// until kLookMs has passed since the last look.
std::vector<TavnPadInfo> Win32Pads::List() {
    TavnPadReadout readout;
    Read(&readout);
    std::vector<TavnPadInfo> pads;
    for (const Slot& s : slots_) {
        if (s.source != Source::None) pads.push_back({s.name, SourceName(s.source == Source::XInput)});
    }
    return pads;
}
