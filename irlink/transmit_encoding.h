#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrix {

// The two frame bodies of a key pattern for the infrared transmitter. Sample
// values are 16-bit durations in device counts (0.17 time units each, 100 units
// per pattern slot), two bytes each, high byte first; 0xFFFF is the end mark.

inline constexpr std::uint16_t kSampleEndMark = 0xFFFF;

// The sampling device's form of a 30-slot key pattern: each group of three
// slots (a, b, c) becomes (a, b, c, c), 40 slots in all.
std::string ExpandPatternTo40(const std::string& pattern);

// Four bytes: slot i is bit (i mod 8) of byte (i div 8), for slots 0..29.
std::vector<std::uint8_t> EncodePackedCode(const std::string& pattern);

// Pairs of (1-run, 0-run) durations, the final 0-run replaced by the end mark.
// A duration whose low byte would be '$' (0x24) is shortened by one count and
// the next one lengthened. With dump on, prints the run times, the durations
// and the resulting values.
std::vector<std::uint8_t> EncodeSampledPattern(const std::string& pattern, bool dump);

// Makes the buffer an even number of bytes ending at its first FF FF pair,
// appending that pair when there is none.
void TerminateSampleData(std::vector<std::uint8_t>& buffer);

// Prints the buffer as 16-bit values, twelve a line, then the total count.
void PrintSampleData(const std::vector<std::uint8_t>& buffer);

}  // namespace ombrix
