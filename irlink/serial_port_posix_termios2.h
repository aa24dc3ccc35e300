#pragma once

#include <cstdint>

// Bit rates through Linux termios2 (BOTHER), which takes any rate the driver
// can make. Kept apart because <asm/termbits.h> clashes with <termios.h>.
namespace ombrix {

// The rate the driver reports for its output side; 0 when it cannot be read.
std::uint32_t TermiosReadBitRate(int fd);

// Asks the driver for `rate` on both sides; true when the call succeeded
// (the driver may still have chosen another rate: read it back).
bool TermiosWriteBitRate(int fd, std::uint32_t rate);

}  // namespace ombrix
