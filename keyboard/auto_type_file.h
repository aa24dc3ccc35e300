#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/text_check.h"

namespace ombrix {

// Texts longer than this are refused for automatic typing: at one character
// per 50 ms tick they would take about nine days.
inline constexpr std::uint64_t kMaxAutoTypeBytes = std::uint64_t{16} << 20;

struct AutoTypeFileRead {
    // The whole content, or nothing when the file was refused.
    std::optional<std::vector<std::uint8_t>> bytes;
    // Refused because it is longer than the limit.
    bool tooLarge = false;
};

// Reads a file to type; refuses it, with a console line saying why, when it
// cannot be opened, is longer than maxBytes, cannot be read in full, or there
// is not enough memory for it.
AutoTypeFileRead ReadAutoTypeFile(const std::string& fileName, std::uint64_t maxBytes = kMaxAutoTypeBytes);

// A file read and checked as auto-type would type it; nothing when it is
// refused (the console says why).
std::optional<TextCheck> CheckAutoTypeFile(const std::string& fileName, const TypingPace& pace);

}  // namespace ombrix
