#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ombrix {

// One UTF-8 sequence read at the start of some bytes: its character, or
// nothing when it is malformed (overlong, a surrogate, above U+10FFFF, cut
// short, a stray continuation or an impossible lead byte), and the bytes it
// spans: a malformed sequence spans its lead byte and the continuation bytes
// that follow it, up to the length the lead byte announces.
struct Utf8Sequence {
    std::optional<char32_t> c;
    std::size_t length = 1;
};

// `bytes` must not be empty.
Utf8Sequence ReadUtf8(std::span<const std::uint8_t> bytes);
Utf8Sequence ReadUtf8(std::string_view bytes);

}  // namespace ombrix
