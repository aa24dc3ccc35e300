#pragma once

#include <cstdint>

namespace ombrix {

// Host (PC) key code 0..111; 0 means no key.
using HostKey = std::int32_t;

// hostkey:: names the PC keys; TEN0..TENENTER are those of its numeric pad.
// Named host key codes. Digits are K0..K9; the code 0 is NONE.
namespace hostkey {
enum : HostKey {
    NONE = 0,
    SPACE = 1,
    K0 = 2,
    K1,
    K2,
    K3,
    K4,
    K5,
    K6,
    K7,
    K8,
    K9,
    A = 12,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    ESC = 38,
    F1 = 39,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    PRINTSCRN = 51,
    CAPSLOCK,
    SCROLLLOCK,
    PAUSEBREAK,
    BS,
    TAB,
    ENTER,
    SHIFT,
    CTRL,
    ALT,
    INS = 61,
    DEL,
    HOME,
    END,
    PAGEUP,
    PAGEDOWN,
    UP,
    DOWN,
    LEFT,
    RIGHT,
    NUMLOCK,
    TILDA = 72,
    MINUS,
    PLUS,
    LBRACKET,
    RBRACKET,
    BACKSLASH,
    SEMICOLON,
    SINGLEQUOTE,
    COMMA,
    DOT,
    SLASH,
    TEN0 = 83,
    TEN1,
    TEN2,
    TEN3,
    TEN4,
    TEN5,
    TEN6,
    TEN7,
    TEN8,
    TEN9,
    TENDOT = 93,
    TENSLASH,
    TENSTAR,
    TENMINUS,
    TENPLUS,
    TENENTER,
    WHEELUP = 99,
    WHEELDOWN,
    CONTEXT,
    HENKAN,
    MUHENKAN,
    KANA,
    LEFT_CTRL = 105,
    RIGHT_CTRL,
    LEFT_SHIFT,
    RIGHT_SHIFT,
    LEFT_ALT,
    RIGHT_ALT,
    RO = 111,  // the Japanese keyboard's ろ key (ISO keyboards' < > key)
};
}  // namespace hostkey

inline constexpr HostKey kHostKeyCount = 112;  // codes 0..111

// Names indexed by code.
extern const char* const kHostKeyNames[kHostKeyCount];

// Name of a host key code, or "" outside 0..111.
const char* HostKeyNameOf(HostKey key);

// The two lookups between host keys and platform virtual-key codes, built
// once before main.
class TavnKeyMap {
public:
    // 0 for a virtual key outside 0..255 or without a host key.
    static HostKey HostKeyForVirtualKey(std::int32_t virtualKey);
    // 0 for a code outside 0..111 or without a virtual key.
    static std::int32_t VirtualKeyForHostKey(HostKey key);
};

}  // namespace ombrix
