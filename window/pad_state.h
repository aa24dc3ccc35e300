#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ombrix {

// The inputs of a game pad in the common layout (the D-pad among the buttons).
enum class PadButton : std::uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    LeftStick,
    RightStick,
    Up,
    Down,
    Left,
    Right,
    Count
};

inline constexpr std::size_t kPadButtonCount = static_cast<std::size_t>(PadButton::Count);

// A joystick without a game-pad mapping: its first buttons, in this order.
inline constexpr PadButton kJoystickButtons[] = {PadButton::A,
                                                 PadButton::B,
                                                 PadButton::X,
                                                 PadButton::Y,
                                                 PadButton::LeftShoulder,
                                                 PadButton::RightShoulder,
                                                 PadButton::Back,
                                                 PadButton::Start,
                                                 PadButton::LeftStick,
                                                 PadButton::RightStick};

// Pads read at once.
inline constexpr std::size_t kMaxPads = 4;

// One reading of a pad.
struct PadState {
    std::array<bool, kPadButtonCount> buttons{};
    // The left stick, -32768..32767 each way; y grows downwards.
    std::int16_t stickX = 0;
    std::int16_t stickY = 0;

    bool Held(PadButton b) const { return buttons[static_cast<std::size_t>(b)]; }
    void Set(PadButton b, bool down) { buttons[static_cast<std::size_t>(b)] = down; }
    bool operator==(const PadState&) const = default;
};

}  // namespace ombrix
