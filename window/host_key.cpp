/*
 * Translates between host key codes, their names and virtual-key codes by plain array lookup. The
 * forward table, host key to virtual key, is filled from regular runs and a list of single keys,
 * and the reverse table is then derived from it, so a mapping is entered in one place. The public
 * lookups check their range first and answer 0, or an empty name, for codes outside it.
 */
#include "window/host_key.h"

#include <array>

namespace ombrix {

// Position is the key code, so the order must match the hostkey enum: entry 12 is "A" and entry 38
// is "ESC".
const char* const kHostKeyNames[kHostKeyCount] = {
    "NULL",      "SPACE",      "0",           "1",           "2",          "3",          "4",
    "5",         "6",          "7",           "8",           "9",          "A",          "B",
    "C",         "D",          "E",           "F",           "G",          "H",          "I",
    "J",         "K",          "L",           "M",           "N",          "O",          "P",
    "Q",         "R",          "S",           "T",           "U",          "V",          "W",
    "X",         "Y",          "Z",           "ESC",         "F1",         "F2",         "F3",
    "F4",        "F5",         "F6",          "F7",          "F8",         "F9",         "F10",
    "F11",       "F12",        "PRINTSCRN",   "CAPSLOCK",    "SCROLLLOCK", "PAUSEBREAK", "BS",
    "TAB",       "ENTER",      "SHIFT",       "CTRL",        "ALT",        "INS",        "DEL",
    "HOME",      "END",        "PAGEUP",      "PAGEDOWN",    "UP",         "DOWN",       "LEFT",
    "RIGHT",     "NUMLOCK",    "TILDA",       "MINUS",       "PLUS",       "LBRACKET",   "RBRACKET",
    "BACKSLASH", "SEMICOLON",  "SINGLEQUOTE", "COMMA",       "DOT",        "SLASH",      "TEN0",
    "TEN1",      "TEN2",       "TEN3",        "TEN4",        "TEN5",       "TEN6",       "TEN7",
    "TEN8",      "TEN9",       "TENDOT",      "TENSLASH",    "TENSTAR",    "TENMINUS",   "TENPLUS",
    "TENENTER",  "WHEELUP",    "WHEELDOWN",   "CONTEXT",     "HENKAN",     "MUHENKAN",   "KANA",
    "LEFT_CTRL", "RIGHT_CTRL", "LEFT_SHIFT",  "RIGHT_SHIFT", "LEFT_ALT",   "RIGHT_ALT",  "RO",
};

namespace {

// One pair for the forward table. Rows are stored by key, so their order is free, but virtualKey
// must stay below 256 because it later indexes hostKeyOf.
struct VirtualKeyRow {
    HostKey key;
    std::int32_t virtualKey;
};

// Keys outside the regular runs (digits, letters, F1-F12, keypad digits).
constexpr VirtualKeyRow kVirtualKeyRows[] = {
    {hostkey::SPACE, 0x20},      {hostkey::ESC, 0x1B},        {hostkey::CAPSLOCK, 0x14},
    {hostkey::SCROLLLOCK, 0x91}, {hostkey::PAUSEBREAK, 0x13}, {hostkey::BS, 0x08},
    {hostkey::TAB, 0x09},        {hostkey::ENTER, 0x0D},      {hostkey::SHIFT, 0x10},
    {hostkey::CTRL, 0x11},       {hostkey::ALT, 0x12},        {hostkey::INS, 0x2D},
    {hostkey::DEL, 0x2E},        {hostkey::HOME, 0x24},       {hostkey::END, 0x23},
    {hostkey::PAGEUP, 0x21},     {hostkey::PAGEDOWN, 0x22},   {hostkey::UP, 0x26},
    {hostkey::DOWN, 0x28},       {hostkey::LEFT, 0x25},       {hostkey::RIGHT, 0x27},
    {hostkey::NUMLOCK, 0x90},    {hostkey::TILDA, 0xC0},      {hostkey::MINUS, 0xBD},
    {hostkey::PLUS, 0xBB},       {hostkey::LBRACKET, 0xDB},   {hostkey::RBRACKET, 0xDD},
    {hostkey::BACKSLASH, 0xDC},  {hostkey::SEMICOLON, 0xBA},  {hostkey::SINGLEQUOTE, 0xDE},
    {hostkey::COMMA, 0xBC},      {hostkey::DOT, 0xBE},        {hostkey::SLASH, 0xBF},
    {hostkey::TENDOT, 0x6E},     {hostkey::TENSLASH, 0x6F},   {hostkey::TENSTAR, 0x6A},
    {hostkey::TENMINUS, 0x6D},   {hostkey::TENPLUS, 0x6B},    {hostkey::HENKAN, 0x1C},
    {hostkey::MUHENKAN, 0x1D},   {hostkey::KANA, 0x15},       {hostkey::LEFT_CTRL, 0xA2},
    {hostkey::RIGHT_CTRL, 0xA3}, {hostkey::LEFT_SHIFT, 0xA0}, {hostkey::RIGHT_SHIFT, 0xA1},
    {hostkey::LEFT_ALT, 0xA4},   {hostkey::RIGHT_ALT, 0xA5},  {hostkey::RO, 0xE2},
};

// Both arrays start zeroed, so 0 means no counterpart in either direction. PRINTSCRN, TENENTER,
// the wheel codes and CONTEXT get no virtual key and stay 0.
struct Tables {
    std::array<std::int32_t, kHostKeyCount> virtualKeyOf{};
    std::array<HostKey, 256> hostKeyOf{};

    Tables() {
        // Needs consecutive codes on both sides. For F5, code 43 in the run from F1 (39), the
        // result is 0x70 + 4 = 0x74.
        auto run = [this](HostKey first, HostKey last, std::int32_t firstVirtualKey) {
            for (HostKey k = first; k <= last; ++k) virtualKeyOf[k] = firstVirtualKey + (k - first);
        };
        run(hostkey::K0, hostkey::K9, 0x30);
        run(hostkey::A, hostkey::Z, 0x41);
        run(hostkey::F1, hostkey::F12, 0x70);
        run(hostkey::TEN0, hostkey::TEN9, 0x60);
        for (const VirtualKeyRow& row : kVirtualKeyRows) virtualKeyOf[row.key] = row.virtualKey;
        // Runs last, since it inverts the finished forward table. Code 0 is skipped because it
        // stands for no key.
        for (HostKey k = 1; k < kHostKeyCount; ++k) {
            // Unmapped keys are passed over so that entry 0 stays 0. The virtual keys are all
            // distinct now; if two host keys shared one, the higher code would win here.
            if (virtualKeyOf[k] != 0) hostKeyOf[virtualKeyOf[k]] = k;
        }
    }
};

// Built by a static initialiser, before any window opens.
const Tables g_tables;

}  // namespace

const char* HostKeyNameOf(HostKey key) {
    // Code 0 is in range and gives "NULL", not the empty string.
    return key >= 0 && key < kHostKeyCount ? kHostKeyNames[key] : "";
}

HostKey TavnKeyMap::HostKeyForVirtualKey(std::int32_t virtualKey) {
    // For example, 0x41 gives 12, the code of A.
    return virtualKey >= 0 && virtualKey < 256 ? g_tables.hostKeyOf[virtualKey] : 0;
}

std::int32_t TavnKeyMap::VirtualKeyForHostKey(HostKey key) {
    return key >= 0 && key < kHostKeyCount ? g_tables.virtualKeyOf[key] : 0;
}

}  // namespace ombrix
