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

struct PlaceRow {
    int scanCode;
    int virtualKey;
};

// Set 1 scan codes of the punctuation keys and the virtual keys of a US layout.
constexpr PlaceRow kPlaces[] = {
    {0x0C, 0xBD},  // - (VK_OEM_MINUS)
    {0x0D, 0xBB},  // = (VK_OEM_PLUS); Japanese ^
    {0x1A, 0xDB},  // [ (VK_OEM_4); Japanese @
    {0x1B, 0xDD},  // ] (VK_OEM_6); Japanese [
    {0x27, 0xBA},  // ; (VK_OEM_1)
    {0x28, 0xDE},  // ' (VK_OEM_7); Japanese :
    {0x29, 0xC0},  // ` (VK_OEM_3)
    {0x2B, 0xDC},  // backslash (VK_OEM_5); ISO #, Japanese ]
    {0x33, 0xBC},  // , (VK_OEM_COMMA)
    {0x34, 0xBE},  // . (VK_OEM_PERIOD)
    {0x35, 0xBF},  // / (VK_OEM_2)
    {0x56, 0xE2},  // ISO < > (VK_OEM_102)
    {0x73, 0xE2},  // Japanese ろ
    {0x7D, 0xDC},  // Japanese ¥
    {0x70, 0x15},  // Japanese かな (VK_KANA; the layout's VK_DBE_HIRAGANA)
};

constexpr int kScanKana = 0x70;
constexpr int kVkDbeHiragana = 0xF2;

}  // namespace

int TavnPlaceVirtualKey(int layoutVirtualKey, int scanCode) {
    const bool letterOrDigit = (layoutVirtualKey >= 0x30 && layoutVirtualKey <= 0x39) ||
                               (layoutVirtualKey >= 0x41 && layoutVirtualKey <= 0x5A);
    const bool kana = scanCode == kScanKana && layoutVirtualKey == kVkDbeHiragana;
    if (letterOrDigit || (layoutVirtualKey > 0xE2 && !kana)) return layoutVirtualKey;
    for (const PlaceRow& row : kPlaces) {
        if (row.scanCode == scanCode) return row.virtualKey;
    }
    return layoutVirtualKey;
}

int TavnScanCodesOfPlace(int placeVirtualKey, int* scanCodes) {
    int n = 0;
    for (const PlaceRow& row : kPlaces) {
        if (row.virtualKey == placeVirtualKey && n < kTavnMaxScanCodesOfPlace) scanCodes[n++] = row.scanCode;
    }
    return n;
}

bool TavnQueuedWhileAltHeld(int virtualKey) {
    for (const VirtualKeyRange& r : kAltSet) {
        if (virtualKey >= r.first && virtualKey <= r.last) return true;
    }
    return false;
}

bool TavnSwallowsKeyMenuChar(int c) {
    return (c >= '0' && c <= '8') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
