#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The clipboard's text as the auto-typer takes it: one byte per UTF-16 unit,
// ASCII kept, everything else a space.
namespace ombrix {

// Byte for one UTF-16 unit: 1 to 127 as itself, any other unit a space, so a
// non-ASCII character and each half of a surrogate pair become one space.
std::uint8_t Utf16UnitToByte(std::uint32_t unit);

// Appends the byte of every unit up to the first zero unit (or the end).
void AppendUtf16AsBytes(std::u16string_view units, std::vector<std::uint8_t>& out);

// Appends every byte up to the first zero byte (or the end) unchanged: 8-bit text.
void AppendAnsiBytes(std::string_view text, std::vector<std::uint8_t>& out);

// UTF-16 units of UTF-8 text; every malformed sequence becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-8 clipboard text reduced by the UTF-16 rule, with the closing zero byte.
std::vector<std::uint8_t> ClipboardBytesFromUtf8(std::string_view utf8);

}  // namespace ombrix
