#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The clipboard's text as the auto-typer takes it: Unicode text as UTF-8,
// which typing decodes again; 8-bit text as its bytes.
namespace ombrix {

// Appends the UTF-8 form of every unit up to the first zero unit (or the
// end); an unpaired surrogate becomes U+FFFD.
void AppendUtf16AsUtf8(std::u16string_view units, std::vector<std::uint8_t>& out);

// Appends every byte up to the first zero byte (or the end) unchanged: 8-bit text.
void AppendAnsiBytes(std::string_view text, std::vector<std::uint8_t>& out);

// Text with every line feed that does not follow a carriage return turned into
// CR LF: Linux programs end lines with LF alone, and only a CR types RETURN.
std::string LoneLineFeedsToCrLf(std::string_view text);

// UTF-8 clipboard text up to its first zero byte, each malformed sequence as
// U+FFFD (so it always decodes as UTF-8), with the closing zero byte.
std::vector<std::uint8_t> ClipboardBytesFromUtf8(std::string_view utf8);

}  // namespace ombrix
