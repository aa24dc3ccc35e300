#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "base/clock.h"

// A serial device without hardware for the builds that link it in place of
// the platform backend (fuzz targets, the link's rule tests): only what the
// test feeds it. SerialDevice (irlink/serial_device.h) is implemented on top
// of it, so the real SerialPort runs above.
namespace ombrix::fuzz {

struct WireWrite {
    ClockTicks at;
    std::vector<std::uint8_t> bytes;  // as far as the device took them
};

struct FakeWire {
    bool openable = true;
    std::uint32_t maxRate = 0xFFFFFFFF;  // the driver takes bit rates up to this
    std::uint32_t defaultRate = 9600;    // the driver's rate at open
    std::int32_t writeLimit = -1;        // bytes a write takes; -1: all
    bool hungUp = false;                 // the device vanished
    std::deque<std::uint8_t> toHost;     // what the next Read returns
    std::vector<std::uint8_t> fromHost;  // everything written so far
    std::vector<WireWrite> writes;       // each write, with the clock reading
    // Called after each write with the bytes taken: a device answering.
    std::function<void(const std::vector<std::uint8_t>&)> onWrite;
};

// The one wire every device of the process talks through.
FakeWire& Wire();

}  // namespace ombrix::fuzz
