#pragma once

#include <cstdint>
#include <string>

#include "keyboard/fm77av_key.h"

// The simulator's own table of FM77AV keys and press patterns, and the
// release rule, independent of the program's key model.
namespace ombrix::irsim {

struct SimKey {
    std::int32_t code;
    const char* name;
    const char* press;  // 30 slots
};

constexpr int kSimKeyCount = 100;
extern const SimKey kSimKeys[kSimKeyCount];

// Characters 4 to 11 read as a binary number, lowered by 0x60.
std::string SimReleasePattern(const std::string& press);

// The name of a key code; "?" for a code without a row.
const char* SimKeyName(Fm77avKey code);
// The line the device prints for a key event: "press A", "release LEFT_SHIFT".
std::string SimKeyLine(const KeyEvent& event);

}  // namespace ombrix::irsim
