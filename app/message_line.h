#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix {

// The message line's rows and the characters each holds (the panel's width
// in the 16-pixel cells of its font, less the text's indent).
inline constexpr std::size_t kMessageRows = 4;
inline constexpr std::size_t kMessageColumns = 38;

// A message as the panel's rows show it: wrapped at spaces (a word longer
// than a row is cut), each character beyond ASCII as '?', the panel's font
// having only ASCII; what does not fit ends in "...".
std::array<std::string, kMessageRows> MessageLineRows(std::string_view utf8);

}  // namespace ombrix
