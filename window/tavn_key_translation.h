#pragma once

#include <vector>

// Translation of the Linux window's key events to the platform virtual-key
// codes that the host key map is built on, and of its text to character codes.
// Portable data, built and tested on both platforms: scancodes are USB HID
// usage ids (the numbering SDL_Scancode uses), symbols SDL_Keycode values, so
// the tables build and test without SDL.

namespace ombrix::scancode {
// The SDL_Scancode values the tables name.
enum Scancode : int {
    kScanA = 4,
    kScanZ = 29,
    kScan1 = 30,
    kScan0 = 39,
    kScanReturn = 40,
    kScanEscape = 41,
    kScanBackspace = 42,
    kScanTab = 43,
    kScanSpace = 44,
    kScanMinus = 45,
    kScanEquals = 46,
    kScanLeftBracket = 47,
    kScanRightBracket = 48,
    kScanBackslash = 49,
    kScanNonUsHash = 50,
    kScanSemicolon = 51,
    kScanApostrophe = 52,
    kScanGrave = 53,
    kScanComma = 54,
    kScanPeriod = 55,
    kScanSlash = 56,
    kScanCapsLock = 57,
    kScanF1 = 58,
    kScanF12 = 69,
    kScanPrintScreen = 70,
    kScanScrollLock = 71,
    kScanPause = 72,
    kScanInsert = 73,
    kScanHome = 74,
    kScanPageUp = 75,
    kScanDelete = 76,
    kScanEnd = 77,
    kScanPageDown = 78,
    kScanRight = 79,
    kScanLeft = 80,
    kScanDown = 81,
    kScanUp = 82,
    kScanNumLock = 83,
    kScanKpDivide = 84,
    kScanKpMultiply = 85,
    kScanKpMinus = 86,
    kScanKpPlus = 87,
    kScanKpEnter = 88,
    kScanKp1 = 89,
    kScanKp9 = 97,
    kScanKp0 = 98,
    kScanKpPeriod = 99,
    kScanNonUsBackslash = 100,
    kScanApplication = 101,
    kScanInternational1 = 135,
    kScanInternational2 = 136,
    kScanInternational3 = 137,
    kScanInternational4 = 138,
    kScanInternational5 = 139,
    kScanLang5 = 148,  // Hankaku/Zenkaku
    kScanLCtrl = 224,
    kScanLShift = 225,
    kScanLAlt = 226,
    kScanLGui = 227,
    kScanRCtrl = 228,
    kScanRShift = 229,
    kScanRAlt = 230,
    kScanRGui = 231,
    kScanCount = 512,
};

// The SDL_Keymod bits the key rules read.
enum KeyMod : unsigned {
    kModLShift = 0x0001,
    kModRShift = 0x0002,
    kModLCtrl = 0x0040,
    kModRCtrl = 0x0080,
    kModLAlt = 0x0100,
    kModRAlt = 0x0200,
    kModMode = 0x4000,
};
}  // namespace ombrix::scancode

// The virtual key of an SDL key: letters and digits by symbol (they follow the
// keyboard layout); a letter key with punctuation on it by that symbol, one
// without an ASCII symbol by its position; everything else by scancode. The
// keypad digits and point give navigation keys while NumLock is off. Left and
// right modifiers give their sided virtual keys. 0 for keys without one.
int TavnSdlVirtualKey(int keySymbol, int scancode, bool numLock);

// The side-neutral virtual key that key-down messages carry for a sided
// modifier (left/right Shift, Ctrl, Alt); other keys unchanged.
int TavnGenericModifier(int virtualKey);

// The character that message translation makes from a key-down where SDL
// gives no text: Tab 9, Return 13, Backspace 8, Escape 27 and, with Ctrl,
// letters 1..26 and a few control characters; 0 for none. Nothing while Alt
// is held.
int TavnSdlKeyDownChar(int virtualKey, bool ctrl, bool alt);

// UTF-8 text as character codes: ASCII as the byte, anything else as UTF-16
// code units. Malformed sequences are skipped.
std::vector<int> TavnUtf8ToCharCodes(const char* text);

// The modifiers of one key event as Windows sees them. AltGr (the key the
// layout makes its third-level shift, which SDL reports as right Alt, or
// SDL's mode key) counts as neither Alt nor Ctrl.
struct TavnSdlKeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool altGr = false;
};

// From the SDL_Keymod bits of a key event and whether the window system
// reported AltGr held for it.
TavnSdlKeyModifiers TavnSdlModifiersOf(unsigned sdlMod, bool altGrHeld);

// Whether the text a key-down produced is typed: not when the key went down
// with Alt or Ctrl held (Windows makes no character then), unless with AltGr.
bool TavnSdlTypesText(const TavnSdlKeyModifiers& modifiers);
