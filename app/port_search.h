#pragma once

#include <cstdint>
#include <vector>

namespace ombrix {

// The port the automatic search moves to after the device on `current` failed:
// the next lower entry of `ports` (ascending). -1 ends the search: fewer than
// two ports, `current` is the first port or not listed, or the lower entry is
// negative.
std::int32_t NextLowerPort(const std::vector<std::int32_t>& ports, std::int32_t current);

}  // namespace ombrix
