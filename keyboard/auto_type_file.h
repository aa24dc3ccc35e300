#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// Files of this size or more are refused for automatic typing.
inline constexpr std::uint64_t kMaxAutoTypeFileBytes = std::uint64_t{1} << 31;

// The whole content of a file, or nothing (with a console line saying why)
// when it cannot be opened, is maxBytes or larger, or cannot be read in full.
std::optional<std::vector<std::uint8_t>> ReadAutoTypeFile(const std::string& fileName,
                                                          std::uint64_t maxBytes = kMaxAutoTypeFileBytes);

}  // namespace ombrix
