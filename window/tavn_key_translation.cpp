/*
 * Turns SDL key events into Windows virtual keys and character codes, using constant tables and no
 * state kept between calls. Symbol, scancode and NumLock give a sided virtual key, which can then
 * be folded to its side-neutral form or, with Ctrl and Alt, turned into a control character.
 * Ordinary text takes a separate path, from UTF-8 to UTF-16 units. The modifier flags are worked
 * out once per event and decide whether that text counts as typed.
 */
#include "window/tavn_key_translation.h"

#include <cstdint>
#include <string_view>

#include "base/utf8.h"

using namespace ombrix::scancode;

namespace {

struct ScanRow {
    int scancode;
    int virtualKey;
};

// Keys translated by position.
constexpr ScanRow kByScancode[] = {
    {kScanReturn, 0x0D},
    {kScanEscape, 0x1B},
    {kScanBackspace, 0x08},
    {kScanTab, 0x09},
    {kScanSpace, 0x20},
    {kScanMinus, 0xBD},
    {kScanEquals, 0xBB},
    {kScanLeftBracket, 0xDB},
    {kScanRightBracket, 0xDD},
    {kScanBackslash, 0xDC},
    {kScanNonUsHash, 0xDC},
    {kScanSemicolon, 0xBA},
    {kScanApostrophe, 0xDE},
    {kScanGrave, 0xC0},
    {kScanComma, 0xBC},
    {kScanPeriod, 0xBE},
    {kScanSlash, 0xBF},
    {kScanCapsLock, 0x14},
    {kScanPrintScreen, 0x2C},
    {kScanScrollLock, 0x91},
    {kScanPause, 0x13},
    {kScanInsert, 0x2D},
    {kScanHome, 0x24},
    {kScanPageUp, 0x21},
    {kScanDelete, 0x2E},
    {kScanEnd, 0x23},
    {kScanPageDown, 0x22},
    {kScanRight, 0x27},
    {kScanLeft, 0x25},
    {kScanDown, 0x28},
    {kScanUp, 0x26},
    {kScanNumLock, 0x90},
    {kScanKpDivide, 0x6F},
    {kScanKpMultiply, 0x6A},
    {kScanKpMinus, 0x6D},
    {kScanKpPlus, 0x6B},
    {kScanKpEnter, 0x0D},
    {kScanNonUsBackslash, 0xE2},
    {kScanApplication, 0x5D},
    {kScanInternational1, 0xE2},
    {kScanInternational2, 0x15},
    {kScanInternational3, 0xDC},
    {kScanInternational4, 0x1C},
    {kScanInternational5, 0x1D},
    {kScanLCtrl, 0xA2},
    {kScanLShift, 0xA0},
    {kScanLAlt, 0xA4},
    {kScanLGui, 0x5B},
    {kScanRCtrl, 0xA3},
    {kScanRShift, 0xA1},
    {kScanRAlt, 0xA5},
    {kScanRGui, 0x5C},
};

// Punctuation symbols and the virtual keys Windows layouts give the keys that
// carry them unshifted.
struct SymbolRow {
    int symbol;
    int virtualKey;
};
constexpr SymbolRow kPunctuation[] = {
    {';', 0xBA}, {'=', 0xBB}, {',', 0xBC},  {'-', 0xBD}, {'.', 0xBE},  {'/', 0xBF},
    {'`', 0xC0}, {'[', 0xDB}, {'\\', 0xDC}, {']', 0xDD}, {'\'', 0xDE},
};

// Keypad 1..9, 0 and point: with NumLock on, without.
struct KeypadRow {
    int scancode;
    int numLockOn;
    int numLockOff;
};
// The additions rely on keypad 1 to 9 having consecutive scancodes, 89 to 97. Keypad 5 is 93: 0x65
// with NumLock, VK_CLEAR (0x0C) without.
constexpr KeypadRow kKeypad[] = {
    {kScanKp1, 0x61, 0x23},     {kScanKp1 + 1, 0x62, 0x28},  {kScanKp1 + 2, 0x63, 0x22},
    {kScanKp1 + 3, 0x64, 0x25}, {kScanKp1 + 4, 0x65, 0x0C},  {kScanKp1 + 5, 0x66, 0x27},
    {kScanKp1 + 6, 0x67, 0x24}, {kScanKp1 + 7, 0x68, 0x26},  {kScanKp1 + 8, 0x69, 0x21},
    {kScanKp0, 0x60, 0x2D},     {kScanKpPeriod, 0x6E, 0x2E},
};

// Characters made from key-downs with Ctrl held (letters aside).
struct CtrlCharRow {
    int virtualKey;
    int character;
};
// A key without a row makes no character with Ctrl: Tab is only in the plain table, so Ctrl+Tab
// gives 0.
constexpr CtrlCharRow kCtrlChars[] = {
    {0xDB, 27},   // Ctrl+[
    {0xDC, 28},   // Ctrl+backslash
    {0xDD, 29},   // Ctrl+]
    {0x0D, 10},   // Ctrl+Return
    {0x08, 127},  // Ctrl+Backspace
    {0x1B, 27},   // Ctrl+Escape
    {0x20, 32},   // Ctrl+Space
};
constexpr CtrlCharRow kPlainChars[] = {
    {0x09, 9},
    {0x0D, 13},
    {0x08, 8},
    {0x1B, 27},
};

}  // namespace

// The symbol is tested before the position, so letters follow the layout: the key at the US Q
// place gives 0x41 on AZERTY, where its symbol is 'a'.
int TavnSdlVirtualKey(int sym, int scancode, bool numLock) {
    if (sym >= 'a' && sym <= 'z') return sym - 'a' + 0x41;
    if (sym >= '0' && sym <= '9') return sym;
    if (scancode >= kScanA && scancode <= kScanZ) {
        // No symbol, or one outside ASCII (Cyrillic, Greek...), keeps the key's
        // letter; punctuation there (AZERTY, Dvorak) gives its own key, as on Windows.
        if (sym <= 0 || sym >= 0x80) return scancode - kScanA + 0x41;
        // On Dvorak the key at the US Q place carries an apostrophe and so gives 0xDE.
        for (const SymbolRow& r : kPunctuation) {
            if (r.symbol == sym) return r.virtualKey;
        }
        return 0;
    }
    // Reached when a digit key has another symbol, such as '&' on the AZERTY 1 key: scancode 30
    // gives 0x31. Zero needs its own line because its scancode follows 9 while its virtual key
    // precedes 1.
    if (scancode >= kScan1 && scancode < kScan0) return scancode - kScan1 + 0x31;
    if (scancode == kScan0) return 0x30;
    if (scancode >= kScanF1 && scancode <= kScanF12) return scancode - kScanF1 + 0x70;
    // SDL's keypad symbols are not the ASCII digits, so keypad keys get past the digit test above
    // and NumLock can decide here.
    for (const KeypadRow& r : kKeypad) {
        if (r.scancode == scancode) return numLock ? r.numLockOn : r.numLockOff;
    }
    for (const ScanRow& r : kByScancode) {
        if (r.scancode == scancode) return r.virtualKey;
    }
    return 0;
}

int TavnGenericModifier(int vk) {
    switch (vk) {
        case 0xA0:
        case 0xA1:
            return 0x10;  // VK_SHIFT
        case 0xA2:
        case 0xA3:
            return 0x11;  // VK_CONTROL
        case 0xA4:
        case 0xA5:
            return 0x12;  // VK_MENU
        default:
            return vk;
    }
}

int TavnSdlKeyDownChar(int vk, bool ctrl, bool alt) {
    if (alt) return 0;
    if (ctrl) {
        // Ctrl+C: 0x43 - 0x41 + 1 = 3.
        if (vk >= 0x41 && vk <= 0x5A) return vk - 0x41 + 1;
        for (const CtrlCharRow& r : kCtrlChars) {
            if (r.virtualKey == vk) return r.character;
        }
        return 0;
    }
    for (const CtrlCharRow& r : kPlainChars) {
        if (r.virtualKey == vk) return r.character;
    }
    return 0;
}

// The text must be non-null and end in a zero byte. The loop ends only if each ReadUtf8 result
// covers at least one byte, malformed input included.
std::vector<int> TavnUtf8ToCharCodes(const char* text) {
    std::vector<int> out;
    std::string_view rest(text);
    while (!rest.empty()) {
        const ombrix::Utf8Sequence sequence = ombrix::ReadUtf8(rest);
        rest.remove_prefix(sequence.length);
        if (!sequence.c) continue;  // malformed: dropped
        const std::uint32_t cp = *sequence.c;
        if (cp < 0x10000) {
            out.push_back(static_cast<int>(cp));
        } else {
            // Code points past 0xFFFF become a surrogate pair, high half first. U+1F600 leaves
            // 0xF600: the upper bits 0x3D give 0xD83D, the lower ten 0x200 give 0xDE00.
            out.push_back(static_cast<int>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<int>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

TavnSdlKeyModifiers TavnSdlModifiersOf(unsigned mod, bool altGrHeld) {
    TavnSdlKeyModifiers m;
    // Must be set before alt, which reads it below. Left Alt still counts as Alt while AltGr is
    // held.
    m.altGr = altGrHeld || (mod & kModMode) != 0;
    m.shift = (mod & (kModLShift | kModRShift)) != 0;
    m.ctrl = (mod & (kModLCtrl | kModRCtrl)) != 0;
    // While AltGr is held, right Alt is AltGr itself.
    m.alt = (mod & kModLAlt) != 0 || ((mod & kModRAlt) != 0 && !m.altGr);
    return m;
}

bool TavnSdlTypesText(const TavnSdlKeyModifiers& m) {
    return m.altGr || !(m.alt || m.ctrl);
}
