#pragma once

#include <cstdint>

namespace ombrix {

// How host keys become FM77AV keys.
enum InputMode : std::int32_t {
    kModeTranslation = 1,
    kModeDirect = 2,
    kModeRkana = 3,
    kModeNone = 4,
};

}  // namespace ombrix
