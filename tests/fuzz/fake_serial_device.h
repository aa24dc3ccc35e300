#pragma once

#include <cstdint>
#include <deque>
#include <vector>

// The serial device of the fuzz builds: no hardware, only what the target
// feeds it. SerialDevice (irlink/serial_device.h) is implemented on top of it,
// so the real SerialPort runs above.
namespace ombrix::fuzz {

struct FakeWire {
    bool openable = true;
    bool acceptsRate = true;             // the driver takes the requested bit rate
    std::int32_t writeLimit = -1;        // bytes a write takes; -1: all
    bool hungUp = false;                 // the device vanished
    std::deque<std::uint8_t> toHost;     // what the next Read returns
    std::vector<std::uint8_t> fromHost;  // everything written so far
};

// The one wire every device of the process talks through.
FakeWire& Wire();

}  // namespace ombrix::fuzz
