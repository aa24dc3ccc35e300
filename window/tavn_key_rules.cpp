#include "window/tavn_key_rules.h"

namespace {

struct VirtualKeyRange {
    int first;
    int last;
};

// Return, Alt, Escape, digits, letters, the keypad, F1-F3 and F5-F12, the OEM
// punctuation keys and NumLock. F4 stays out so Alt+F4 keeps closing.
constexpr VirtualKeyRange kAltSet[] = {
    {0x0D, 0x0D},  // VK_RETURN
    {0x12, 0x12},  // VK_MENU
    {0x1B, 0x1B},  // VK_ESCAPE
    {0x30, 0x39},  // digits
    {0x41, 0x5A},  // letters
    {0x60, 0x6B},  // VK_NUMPAD0..VK_NUMPAD9, VK_MULTIPLY, VK_ADD
    {0x6D, 0x6F},  // VK_SUBTRACT, VK_DECIMAL, VK_DIVIDE
    {0x70, 0x72},  // VK_F1..VK_F3
    {0x74, 0x7B},  // VK_F5..VK_F12
    {0x90, 0x90},  // VK_NUMLOCK
    {0xBA, 0xC0}, {0xDB, 0xDF}, {0xE1, 0xE2},
};

}  // namespace

bool TavnQueuedWhileAltHeld(int virtualKey) {
    for (const VirtualKeyRange& r : kAltSet) {
        if (virtualKey >= r.first && virtualKey <= r.last) return true;
    }
    return false;
}

bool TavnSwallowsKeyMenuChar(int c) {
    return (c >= '0' && c <= '8') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
