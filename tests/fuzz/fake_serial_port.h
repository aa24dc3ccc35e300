#pragma once

#include <cstdint>
#include <deque>
#include <vector>

// The serial port of the fuzz builds: no device, only what the target feeds
// it. SerialPort (irlink/serial_port.h) is implemented on top of this.
namespace ombrix::fuzz {

struct FakeWire {
    bool openable = true;
    std::int32_t writeLimit = -1;        // bytes a write takes; -1: all
    std::deque<std::uint8_t> toHost;     // what the next Read returns
    std::vector<std::uint8_t> fromHost;  // everything written so far
    std::int32_t opens = 0;
};

// The one wire every SerialPort of the process talks through.
FakeWire& Wire();

}  // namespace ombrix::fuzz
