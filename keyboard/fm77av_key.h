#pragma once

#include <cstdint>
#include <string>

namespace ombrix {

// FM77AV key code 0..100; 0 means no key.
using Fm77avKey = std::int32_t;

// fmkey:: names the FM77AV keys; hostkey:: (window/host_key.h) the PC keys.
// Named key codes. Digits are K0..K9; the code 0 is NONE.
namespace fmkey {
enum : Fm77avKey {
    NONE = 0,
    BREAK = 1,
    PF1,
    PF2,
    PF3,
    PF4,
    PF5,
    PF6,
    PF7,
    PF8,
    PF9,
    PF10,
    EL = 12,
    CLS,
    DUP,
    HOME,
    INS,
    DEL,
    LEFT,
    RIGHT,
    UP,
    DOWN,
    ESC = 22,
    K0,
    K1,
    K2,
    K3,
    K4,
    K5,
    K6,
    K7,
    K8,
    K9,
    MINUS = 33,
    HAT,
    YEN,
    BACKSPACE,
    TAB,
    Q = 38,
    W,
    E,
    R,
    T,
    Y,
    U,
    I,
    O,
    P,
    AT = 48,
    LEFT_SQUARE_BRACKET,
    RETURN,
    CTRL,
    A = 52,
    S,
    D,
    F,
    G,
    H,
    J,
    K,
    L,
    SEMICOLON = 61,
    COLON,
    RIGHT_SQUARE_BRACKET,
    LEFT_SHIFT,
    Z = 65,
    X,
    C,
    V,
    B,
    N,
    M,
    COMMA = 72,
    DOT,
    SLASH,
    DOUBLE_QUOTE,
    RIGHT_SHIFT,
    CAPS,
    GRAPH,
    LEFT_SPACE = 79,
    MID_SPACE,
    RIGHT_SPACE,
    KANA,
    NUM_STAR = 83,
    NUM_SLASH,
    NUM_PLUS,
    NUM_MINUS,
    NUM_EQUAL,
    NUM_COMMA,
    NUM_RETURN,
    NUM_DOT,
    NUM_0 = 91,
    NUM_1,
    NUM_2,
    NUM_3,
    NUM_4,
    NUM_5,
    NUM_6,
    NUM_7,
    NUM_8,
    NUM_9,
};
}  // namespace fmkey

inline constexpr Fm77avKey kFm77avKeyCount = 101;  // codes 0..100

struct KeyEvent {
    std::uint8_t pressed = 0;  // 1 press, 0 release
    Fm77avKey key = fmkey::NONE;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct Fm77avKeyName {
    Fm77avKey code;
    const char* name;  // nullptr in the end row
};

// 101 rows in code order, then the end row {0, nullptr}.
extern const Fm77avKeyName kFm77avKeyNames[kFm77avKeyCount + 1];

// Name of a key code, or "" outside 0..100.
const char* Fm77avKeyNameOf(Fm77avKey code);

// 30-character patterns of '1'/'0'; empty for codes without a table row.
std::string PressPattern(Fm77avKey code);
std::string ReleasePattern(Fm77avKey code);
std::string PatternForEvent(const KeyEvent& event);

}  // namespace ombrix
