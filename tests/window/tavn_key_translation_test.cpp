/*
 * Checks how an SDL key event becomes a Windows virtual key, a host key, modifier flags and
 * character codes. Most tests go through HostKeyOf, which joins the SDL translation to the host
 * key table; those on sided modifiers, characters and text call the translation directly. The
 * symbol decides for Latin letters and digits, and the scancode steps in where the symbol gives no
 * usable key.
 */
#include "window/tavn_key_translation.h"

#include <gtest/gtest.h>

#include "window/host_key.h"

namespace {

using namespace ombrix::scancode;
using ombrix::HostKey;
using ombrix::TavnKeyMap;
namespace hk = ombrix::hostkey;

// Passed as the symbol to make the scancode decide alone.
constexpr int kNoSymbol = 0;

// Folds left and right modifiers into one before the lookup, so left Shift comes out as SHIFT and
// never as LEFT_SHIFT. Sided keys have to be tested without this helper.
HostKey HostKeyOf(int sym, int scancode, bool numLock = true) {
    return TavnKeyMap::HostKeyForVirtualKey(TavnGenericModifier(TavnSdlVirtualKey(sym, scancode, numLock)));
}

TEST(SdlKeyTranslation, LettersAndDigitsFollowTheSymbol) {
    EXPECT_EQ(HostKeyOf('a', kScanA), hk::A);
    EXPECT_EQ(HostKeyOf('z', kScanZ), hk::Z);
    // AZERTY: the key at the Q position gives 'a'.
    EXPECT_EQ(HostKeyOf('a', kScanA + 16), hk::A);
    EXPECT_EQ(HostKeyOf('0', kScan0), hk::K0);
    // SDL numbers the digit keys from 1 to 9 with 0 after them, so kScan1 + 6 is the 7 key and 0
    // needs a constant of its own.
    EXPECT_EQ(HostKeyOf('7', kScan1 + 6), hk::K7);
    // A letter key whose symbol is not Latin, and an AZERTY digit key whose
    // unshifted symbol is punctuation, fall back to the position.
    EXPECT_EQ(HostKeyOf(0x43F, kScanA + 6), hk::G);
    EXPECT_EQ(HostKeyOf('&', kScan1), hk::K1);
    EXPECT_EQ(HostKeyOf(kNoSymbol, kScan0), hk::K0);
}

TEST(SdlKeyTranslation, PunctuationOnLetterKeysGivesItsOwnKey) {
    struct Case {
        int sym;
        int scancode;
        HostKey key;
    };
    // Letter scancodes run in alphabetical order, so kScanA + 12 is the M position, yet ',' there
    // gives COMMA. '!' and '$' give NONE and do not fall back to the letter, unlike '&' on a digit
    // key, which gives the digit.
    const Case cases[] = {
        {',', kScanA + 12, hk::COMMA},         // AZERTY: the key at the M position
        {'\'', kScanA + 16, hk::SINGLEQUOTE},  // Dvorak: at the Q position
        {';', kScanZ, hk::SEMICOLON},          // Dvorak: at the Z position
        {'.', kScanA + 4, hk::DOT},            // Dvorak: at the E position
        {'/', kScanA + 22, hk::SLASH},
        {'-', kScanA, hk::MINUS},
        {'=', kScanA, hk::PLUS},
        {'[', kScanA, hk::LBRACKET},
        {']', kScanA, hk::RBRACKET},
        {'\\', kScanA, hk::BACKSLASH},
        {'`', kScanA, hk::TILDA},
        // Windows gives these keys virtual keys without a host key.
        {'!', kScanA, hk::NONE},
        {'$', kScanA + 12, hk::NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(HostKeyOf(c.sym, c.scancode), c.key) << char(c.sym);
}

TEST(SdlKeyTranslation, JapaneseKeys) {
    // SDL joins this bit to the scancode, so such a symbol is no character and the key is found by
    // its scancode.
    constexpr int kNoCharacter = 1 << 30;  // SDL's symbol for a key without a character
    EXPECT_EQ(HostKeyOf(kNoCharacter | kScanInternational4, kScanInternational4), hk::HENKAN);
    EXPECT_EQ(HostKeyOf(kNoCharacter | kScanInternational5, kScanInternational5), hk::MUHENKAN);
    EXPECT_EQ(HostKeyOf(kNoCharacter | kScanInternational2, kScanInternational2), hk::KANA);
    EXPECT_EQ(HostKeyOf('\\', kScanInternational3), hk::BACKSLASH);  // yen
    // The same symbol as on the yen key gives another host key here: for these two keys the
    // scancode decides, not the symbol.
    EXPECT_EQ(HostKeyOf('\\', kScanInternational1), hk::RO);
    // Hankaku/Zenkaku has no host key, as on Windows.
    EXPECT_EQ(HostKeyOf(kNoCharacter, kScanLang5), hk::NONE);
}

TEST(SdlKeyTranslation, ModifiersOfAKeyEvent) {
    struct Case {
        unsigned mod;
        bool xAltGr;
        bool shift, ctrl, alt, altGr;
        bool typesText;
    };
    // Right Alt counts as Alt, or as AltGr when xAltGr is set, and then no longer as Alt; kModMode
    // gives AltGr by itself. A key types text if AltGr is held or if neither Ctrl nor Alt is:
    // right Alt as AltGr with left Ctrl still types, left Ctrl alone does not.
    const Case cases[] = {
        {0, false, false, false, false, false, true},
        {kModLShift, false, true, false, false, false, true},
        {kModRShift, false, true, false, false, false, true},
        {kModLCtrl, false, false, true, false, false, false},
        {kModRCtrl, false, false, true, false, false, false},
        {kModLAlt, false, false, false, true, false, false},
        {kModRAlt, false, false, false, true, false, false},  // right Alt on a US layout
        {kModLCtrl | kModLAlt, false, false, true, true, false, false},
        // AltGr: SDL says right Alt, X says third level.
        {kModRAlt, true, false, false, false, true, true},
        {kModRAlt | kModLShift, true, true, false, false, true, true},
        {kModRAlt | kModLCtrl, true, false, true, false, true, true},
        {kModRAlt | kModLAlt, true, false, false, true, true, true},
        {kModMode, false, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        const TavnSdlKeyModifiers m = TavnSdlModifiersOf(c.mod, c.xAltGr);
        EXPECT_EQ(m.shift, c.shift) << std::hex << c.mod << " " << c.xAltGr;
        EXPECT_EQ(m.ctrl, c.ctrl) << std::hex << c.mod << " " << c.xAltGr;
        EXPECT_EQ(m.alt, c.alt) << std::hex << c.mod << " " << c.xAltGr;
        EXPECT_EQ(m.altGr, c.altGr) << std::hex << c.mod << " " << c.xAltGr;
        EXPECT_EQ(TavnSdlTypesText(m), c.typesText) << std::hex << c.mod << " " << c.xAltGr;
    }
}

TEST(SdlKeyTranslation, OtherKeysByScancode) {
    struct Case {
        int scancode;
        HostKey key;
    };
    // Keypad Enter gives the main ENTER, since TENENTER has no virtual key through which it could
    // be reached. The last two rows are scancodes that must give no key at all.
    const Case cases[] = {
        {kScanReturn, hk::ENTER},
        {kScanEscape, hk::ESC},
        {kScanBackspace, hk::BS},
        {kScanTab, hk::TAB},
        {kScanSpace, hk::SPACE},
        {kScanMinus, hk::MINUS},
        {kScanEquals, hk::PLUS},
        {kScanLeftBracket, hk::LBRACKET},
        {kScanRightBracket, hk::RBRACKET},
        {kScanBackslash, hk::BACKSLASH},
        {kScanSemicolon, hk::SEMICOLON},
        {kScanApostrophe, hk::SINGLEQUOTE},
        {kScanGrave, hk::TILDA},
        {kScanComma, hk::COMMA},
        {kScanPeriod, hk::DOT},
        {kScanSlash, hk::SLASH},
        {kScanCapsLock, hk::CAPSLOCK},
        {kScanF1, hk::F1},
        {kScanF12, hk::F12},
        {kScanScrollLock, hk::SCROLLLOCK},
        {kScanPause, hk::PAUSEBREAK},
        {kScanInsert, hk::INS},
        {kScanDelete, hk::DEL},
        {kScanHome, hk::HOME},
        {kScanEnd, hk::END},
        {kScanPageUp, hk::PAGEUP},
        {kScanPageDown, hk::PAGEDOWN},
        {kScanUp, hk::UP},
        {kScanDown, hk::DOWN},
        {kScanLeft, hk::LEFT},
        {kScanRight, hk::RIGHT},
        {kScanNumLock, hk::NUMLOCK},
        {kScanKpDivide, hk::TENSLASH},
        {kScanKpMultiply, hk::TENSTAR},
        {kScanKpMinus, hk::TENMINUS},
        {kScanKpPlus, hk::TENPLUS},
        {kScanKpEnter, hk::ENTER},
        {kScanInternational4, hk::HENKAN},
        {kScanInternational5, hk::MUHENKAN},
        {kScanInternational2, hk::KANA},
        {kScanPrintScreen, hk::NONE},
        {kScanApplication, hk::NONE},
        {kScanLGui, hk::NONE},
        {0, hk::NONE},
        {511, hk::NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(HostKeyOf(kNoSymbol, c.scancode), c.key) << c.scancode;
}

TEST(SdlKeyTranslation, ModifiersAreSidedForKeyStatesAndGenericForKeyDowns) {
    struct Case {
        int scancode;
        HostKey sided;
        HostKey generic;
    };
    const Case cases[] = {
        {kScanLShift, hk::LEFT_SHIFT, hk::SHIFT}, {kScanRShift, hk::RIGHT_SHIFT, hk::SHIFT},
        {kScanLCtrl, hk::LEFT_CTRL, hk::CTRL},    {kScanRCtrl, hk::RIGHT_CTRL, hk::CTRL},
        {kScanLAlt, hk::LEFT_ALT, hk::ALT},       {kScanRAlt, hk::RIGHT_ALT, hk::ALT},
    };
    for (const Case& c : cases) {
        // Looked up before and after the folding, so one virtual key shows both results.
        const int vk = TavnSdlVirtualKey(kNoSymbol, c.scancode, true);
        EXPECT_EQ(TavnKeyMap::HostKeyForVirtualKey(vk), c.sided) << c.scancode;
        EXPECT_EQ(TavnKeyMap::HostKeyForVirtualKey(TavnGenericModifier(vk)), c.generic) << c.scancode;
    }
    // A key that is no modifier passes through unchanged.
    EXPECT_EQ(TavnGenericModifier(0x41), 0x41);
}

TEST(SdlKeyTranslation, KeypadFollowsNumLock) {
    struct Case {
        int scancode;
        HostKey on;
        HostKey off;
    };
    // The keypad scancodes run from 1 to 9, so kScanKp1 + 4 is the 5. Plus gives the same key in
    // both states.
    const Case cases[] = {
        {kScanKp1, hk::TEN1, hk::END},          {kScanKp1 + 1, hk::TEN2, hk::DOWN},
        {kScanKp1 + 2, hk::TEN3, hk::PAGEDOWN}, {kScanKp1 + 3, hk::TEN4, hk::LEFT},
        {kScanKp1 + 4, hk::TEN5, hk::NONE},     {kScanKp1 + 5, hk::TEN6, hk::RIGHT},
        {kScanKp1 + 6, hk::TEN7, hk::HOME},     {kScanKp9 - 1, hk::TEN8, hk::UP},
        {kScanKp9, hk::TEN9, hk::PAGEUP},       {kScanKp0, hk::TEN0, hk::INS},
        {kScanKpPeriod, hk::TENDOT, hk::DEL},   {kScanKpPlus, hk::TENPLUS, hk::TENPLUS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostKeyOf(kNoSymbol, c.scancode, true), c.on) << c.scancode;
        EXPECT_EQ(HostKeyOf(kNoSymbol, c.scancode, false), c.off) << c.scancode;
    }
    // Keypad 5 without NumLock is VK_CLEAR, which has no host key.
    EXPECT_EQ(TavnSdlVirtualKey(kNoSymbol, kScanKp1 + 4, false), 0x0C);
}

TEST(SdlKeyTranslation, CharactersMadeFromKeyDowns) {
    struct Case {
        int vk;
        bool ctrl;
        bool alt;
        int character;
    };
    // Ctrl with a letter gives its place in the alphabet, the virtual key less 0x40: 0x5A becomes
    // 26. Ctrl also turns Enter from 13 into 10 and Backspace from 8 into 127. 0 means that the
    // key down makes no character, and Alt forces it even when Ctrl is held too.
    const Case cases[] = {
        {0x09, false, false, 9},
        {0x0D, false, false, 13},
        {0x08, false, false, 8},
        {0x1B, false, false, 27},
        {0x41, true, false, 1},
        {0x5A, true, false, 26},
        {0x4D, true, false, 13},
        {0xDB, true, false, 27},
        {0x0D, true, false, 10},
        {0x08, true, false, 127},
        {0x20, true, false, 32},
        // Letters and Space without Ctrl come as text; digits with Ctrl make none.
        {0x41, false, false, 0},
        {0x20, false, false, 0},
        {0x31, true, false, 0},
        {0x09, true, false, 0},
        // Alt: no characters at all.
        {0x41, true, true, 0},
        {0x09, false, true, 0},
        {0x0D, false, true, 0},
        {0x70, false, false, 0},
        {0x2E, false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TavnSdlKeyDownChar(c.vk, c.ctrl, c.alt), c.character) << std::hex << c.vk << " " << c.ctrl;
    }
}

TEST(SdlKeyTranslation, Utf8TextToCharacterCodes) {
    struct Case {
        // Some literals are split because a hex escape takes in every hex digit that follows:
        // "\x80b" would be read as one escape.
        const char* text;
        std::vector<int> codes;
    };
    // Malformed bytes give no code and no replacement, and decoding goes on at the next good
    // character: in the truncated case 'c' is kept, not swallowed as the missing third byte. Codes
    // are UTF-16 units, so U+1F600 is split: less 0x10000 it is 0xF600, whose upper bits 0x3D give
    // 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    const Case cases[] = {
        {"aZ~ ", {'a', 'Z', '~', ' '}},
        {"\xC3\xA9", {0xE9}},                            // é
        {"\xE3\x81\x82\xE3\x82\xA2", {0x3042, 0x30A2}},  // あア
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},          // outside the BMP: a surrogate pair
        {"a\x80"
         "b",
         {'a', 'b'}},  // stray continuation byte
        {"\xE3\x81"
         "c",
         {'c'}},  // truncated sequence
        {"\xC0\xAF"
         "d",
         {'d'}},  // overlong
        {"\xED\xA0\x80"
         "e",
         {'e'}},  // encoded surrogate
        {"\xFF", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TavnUtf8ToCharCodes(c.text), c.codes) << c.text;
}

}  // namespace
