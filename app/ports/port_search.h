#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrix {

// The port the automatic search moves to after the device on `current` failed:
// the next lower entry of `ports` (ascending). -1 ends the search: fewer than
// two ports, `current` is the first port or not listed, or the lower entry is
// negative.
std::int32_t NextLowerPort(const std::vector<std::int32_t>& ports, std::int32_t current);

// One look at the ports while the program runs. `ports`: what exists now,
// ascending (the found ports, and `held`, the port the link holds open,
// which does not open a second time; -1 when none). `appeared`: the found
// ports that `known` (the previous look) did not have, or whose device is
// another than then (a device that went away and came back between the two
// looks), ascending.
struct PortScan {
    std::vector<std::int32_t> ports;
    std::vector<std::int32_t> appeared;
};

// `before` and `now`: what each port was at the previous look and is at this
// one, indexed by number (SerialPort::PortIdentities); a port without an
// entry, or with an empty one, is compared by presence alone.
PortScan ComparePorts(const std::vector<std::int32_t>& known, const std::vector<std::int32_t>& found,
                      std::int32_t held, const std::vector<std::string>& before = {},
                      const std::vector<std::string>& now = {});

}  // namespace ombrix
