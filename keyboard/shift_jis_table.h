#pragma once

#include <cstdint>

namespace ombrix {

// Double-byte Shift-JIS codes (code page 932): lead bytes 81-9F and E0-FC,
// trail bytes 40-7E and 80-FC, each range in order.
inline constexpr int kShiftJisLeadCount = 60;
inline constexpr int kShiftJisTrailCount = 188;

// Unicode value of each double-byte code; 0 where the code has no character.
extern const std::uint16_t kShiftJisDoubleByte[kShiftJisLeadCount][kShiftJisTrailCount];

}  // namespace ombrix
