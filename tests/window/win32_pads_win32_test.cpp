// The Windows pad reader against stand-ins of XInput and the joystick API.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "base/clock.h"
#include "keyboard/pad_keys.h"
#include "window/win32_pads.h"

namespace {

using ombrix::PadButton;

// What the stand-ins report; one table for every test.
struct FakeDevices {
    std::array<bool, 4> xinputConnected{};
    std::array<XINPUT_GAMEPAD, 4> xinput{};
    UINT joysticks = 0;
    std::array<bool, 16> joystickPlugged{};
    std::array<JOYINFOEX, 16> joystick{};
    long long xinputCalls = 0;
    long long joystickCalls = 0;
};

FakeDevices g_fake;

DWORD WINAPI FakeXInputGetState(DWORD user, XINPUT_STATE* state) {
    ++g_fake.xinputCalls;
    if (user >= 4 || !g_fake.xinputConnected[user]) return ERROR_DEVICE_NOT_CONNECTED;
    state->dwPacketNumber = 1;
    state->Gamepad = g_fake.xinput[user];
    return ERROR_SUCCESS;
}

UINT WINAPI FakeJoyGetNumDevs() {
    return g_fake.joysticks;
}

MMRESULT WINAPI FakeJoyGetPosEx(UINT id, JOYINFOEX* info) {
    ++g_fake.joystickCalls;
    if (id >= g_fake.joysticks || info->dwSize != sizeof(JOYINFOEX)) return JOYERR_PARMS;
    if (!g_fake.joystickPlugged[id]) return JOYERR_UNPLUGGED;
    const DWORD size = info->dwSize;
    const DWORD flags = info->dwFlags;
    *info = g_fake.joystick[id];
    info->dwSize = size;
    info->dwFlags = flags;
    return JOYERR_NOERROR;
}

MMRESULT WINAPI FakeJoyGetDevCapsA(UINT_PTR id, JOYCAPSA* caps, UINT size) {
    if (id >= g_fake.joysticks || size != sizeof(JOYCAPSA)) return JOYERR_PARMS;
    std::memset(caps, 0, sizeof(*caps));
    std::strcpy(caps->szPname, "Test Stick");
    return JOYERR_NOERROR;
}

Win32PadApi FakeApi() {
    Win32PadApi api;
    api.xinputGetState = FakeXInputGetState;
    api.joyGetNumDevs = FakeJoyGetNumDevs;
    api.joyGetPosEx = FakeJoyGetPosEx;
    api.joyGetDevCapsA = FakeJoyGetDevCapsA;
    return api;
}

class Win32PadsTest : public ::testing::Test {
protected:
    void SetUp() override { g_fake = FakeDevices{}; }
    // Reads every millisecond for `ms` milliseconds; the last readout is kept.
    void ReadFor(int ms) {
        for (int i = 0; i < ms; ++i) {
            pads_.Read(&last_);
            for (const TavnPadChange& c : last_.changes) changes_.push_back(c);
            clock_->AdvanceMilliseconds(1);
        }
    }
    ombrix::ScopedManualClock clock_{1000};
    Win32Pads pads_{FakeApi()};
    TavnPadReadout last_;
    std::vector<TavnPadChange> changes_;
};

// Without a pad the reader asks at most once a second and wants no wakeups.
TEST_F(Win32PadsTest, NoPadCostsOneLookASecond) {
    g_fake.joysticks = 2;
    ReadFor(10000);
    EXPECT_LE(g_fake.xinputCalls, 11 * 4);
    EXPECT_LE(g_fake.joystickCalls, 11 * 2);
    EXPECT_EQ(last_.pollMs, 0);
    EXPECT_TRUE(changes_.empty());
}

// A pad plugged in is found within a second and then read at most 125 times
// a second, its buttons and stick as the pad state has them.
TEST_F(Win32PadsTest, XInputPadIsFoundAndReadAtItsPace) {
    ReadFor(300);
    g_fake.xinputConnected[2] = true;
    g_fake.xinput[2].wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_START;
    g_fake.xinput[2].sThumbLX = -32768;
    g_fake.xinput[2].sThumbLY = -32768;  // down, as far as it goes
    ReadFor(1000);
    ASSERT_EQ(changes_.size(), 1u);
    EXPECT_TRUE(changes_[0].connected);
    EXPECT_EQ(changes_[0].name, "XInput pad 3");
    EXPECT_EQ(last_.pollMs, 8);
    ASSERT_TRUE(last_.pads[changes_[0].slot].has_value());
    const ombrix::PadState& s = *last_.pads[changes_[0].slot];
    EXPECT_TRUE(s.Held(PadButton::A) && s.Held(PadButton::Up) && s.Held(PadButton::Start));
    EXPECT_FALSE(s.Held(PadButton::B) || s.Held(PadButton::Back));
    EXPECT_EQ(s.stickX, -32768);
    EXPECT_EQ(s.stickY, 32767);

    const long long before = g_fake.xinputCalls;
    ReadFor(1000);
    // 125 reads of the pad and one look a second at the three other users.
    EXPECT_LE(g_fake.xinputCalls - before, 125 + 2 * 3);
    EXPECT_GE(g_fake.xinputCalls - before, 120);
}

// Gone between two reads: the next read says so, and its keys go at once.
TEST_F(Win32PadsTest, PadThatVanishesBetweenTwoReadsReleasesItsKeys) {
    g_fake.xinputConnected[0] = true;
    g_fake.xinput[0].wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT;
    ombrix::PadKeys keys;
    const auto feed = [&] {
        for (std::size_t slot = 0; slot < last_.pads.size(); ++slot)
            keys.Update(slot, last_.pads[slot], ombrix::ClockNow());
    };
    ReadFor(1);
    feed();
    EXPECT_TRUE(keys.Held(ombrix::ClockNow())[ombrix::fmkey::MID_SPACE]);
    EXPECT_TRUE(keys.Held(ombrix::ClockNow())[ombrix::fmkey::NUM_4]);
    g_fake.xinputConnected[0] = false;
    ReadFor(8);
    ASSERT_EQ(changes_.size(), 2u);
    EXPECT_FALSE(changes_[1].connected);
    EXPECT_FALSE(last_.pads[0].has_value());
    feed();
    EXPECT_EQ(keys.Held(ombrix::ClockNow()), ombrix::PadKeys::KeyStates{});
    EXPECT_EQ(last_.pollMs, 0);
    // Back again: found by the next look.
    g_fake.xinputConnected[0] = true;
    ReadFor(1000);
    ASSERT_EQ(changes_.size(), 3u);
    EXPECT_TRUE(changes_[2].connected);
}

// Joysticks of the system API: their buttons, POV and axes; not looked at
// while an XInput pad is there (which shows in that API too).
TEST_F(Win32PadsTest, JoystickApiPadsWhileNoXInputPadIsThere) {
    g_fake.joysticks = 3;
    g_fake.joystickPlugged[1] = true;
    JOYINFOEX& j = g_fake.joystick[1];
    j.dwButtons = 0x1 | 0x80;  // buttons 1 and 8: A and Start
    j.dwPOV = 22500;           // down and left
    j.dwXpos = 65535;
    j.dwYpos = 32768;
    ReadFor(1);
    ASSERT_EQ(changes_.size(), 1u);
    EXPECT_EQ(changes_[0].name, "Test Stick");
    const ombrix::PadState& s = *last_.pads[changes_[0].slot];
    EXPECT_TRUE(s.Held(PadButton::A) && s.Held(PadButton::Start));
    EXPECT_TRUE(s.Held(PadButton::Down) && s.Held(PadButton::Left));
    EXPECT_FALSE(s.Held(PadButton::Up) || s.Held(PadButton::Right));
    EXPECT_EQ(s.stickX, 32767);
    EXPECT_EQ(s.stickY, 0);
    const std::vector<TavnPadInfo> listed = pads_.List();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].mapping, "system joystick API: buttons 1-10, POV and X/Y axes");

    pads_ = Win32Pads(FakeApi());
    changes_.clear();
    g_fake.xinputConnected[0] = true;
    ReadFor(2000);
    ASSERT_EQ(changes_.size(), 1u);
    EXPECT_EQ(changes_[0].name, "XInput pad 1");
}

}  // namespace
