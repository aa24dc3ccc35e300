/*
 * Derives a key's release pattern from its press pattern, and words key events as text by a linear
 * search of the key table.
 */
#include "irdevice/key_patterns.h"

namespace ombrix::irsim {

std::string SimReleasePattern(const std::string& press) {
    if (press.size() < 12) return std::string();
    unsigned field = 0;
    for (std::size_t i = 4; i < 12; ++i) field = field << 1 | (press[i] == '1' ? 1u : 0u);
    // The mask keeps a borrow within the eight slots: 0x20 becomes 0xC0.
    field = (field - 0x60u) & 0xFFu;
    std::string out = press;
    for (std::size_t i = 0; i < 8; ++i) out[4 + i] = (field >> (7 - i)) & 1u ? '1' : '0';
    return out;
}

const char* SimKeyName(Fm77avKey code) {
    for (const SimKey& key : kSimKeys) {
        if (key.code == code) return key.name;
    }
    return "?";
}

std::string SimKeyLine(const KeyEvent& event) {
    return std::string(event.pressed ? "press " : "release ") + SimKeyName(event.key);
}

}  // namespace ombrix::irsim
