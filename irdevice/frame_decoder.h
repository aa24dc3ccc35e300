#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/fm77av_key.h"

// Turns the frames a host sends to the transmitter back into FM77AV key events.
namespace ombrix::irsim {

struct DecodedFrame {
    bool ok = false;
    KeyEvent event;
    std::string pattern;  // the 30-slot pattern the frame carried
    std::string problem;  // why it could not be decoded, when !ok
};

// The 30 slots of a packed code: bit (i mod 8) of byte (i div 8).
std::string PatternFromPackedCode(const std::uint8_t code[4]);

// The sample values of a pattern, the end mark included (the simulator's own
// encoder, to check what it receives against).
std::vector<std::uint16_t> SampleValuesOfPattern(const std::string& pattern);

// 16-bit sample values (the last one 0xFFFF) back into the 40-slot pattern.
// False with a reason unless the values are exactly the encoding of that
// pattern, or the burst is longer than 40 slots.
bool PatternFromSampleValues(const std::vector<std::uint16_t>& values, std::string* pattern40,
                             std::string* problem);

// Each group (a, b, c, c) back to (a, b, c); false when the doubled slot differs.
bool CollapsePatternTo30(const std::string& pattern40, std::string* pattern30, std::string* problem);

// The key and press/release whose pattern this is.
DecodedFrame DecodePattern(const std::string& pattern30);

DecodedFrame DecodePackedCode(const std::uint8_t code[4]);
DecodedFrame DecodeSampleValues(const std::vector<std::uint16_t>& values);

}  // namespace ombrix::irsim
