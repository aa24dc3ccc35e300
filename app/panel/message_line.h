#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix {

// The message line's rows and the cells each holds (the panel's width in the
// 16-pixel cells of its font, less the text's indent).
inline constexpr std::size_t kMessageRows = 4;
inline constexpr std::size_t kMessageColumns = 38;

// A message as the panel's rows show it, by display width (a Japanese
// character takes two cells): wrapped at spaces, after a path separator and
// between two Japanese characters, never before closing punctuation (、。」)
// or after an opening bracket; a word longer than a row is cut; a character
// the font has no glyph for is '?'; what does not fit ends in "…" (or "..."
// where the font lacks it); the console and the log have the whole.
std::array<std::string, kMessageRows> MessageLineRows(std::string_view utf8);

}  // namespace ombrix
