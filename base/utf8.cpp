/*
 * Decodes one UTF-8 sequence at the front of a buffer and tells the caller how many bytes to skip,
 * at least one even for malformed input, so a loop over a text always advances.
 */
#include "base/utf8.h"

namespace ombrix {
namespace {

bool IsContinuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

Utf8Sequence ReadUtf8(std::span<const std::uint8_t> bytes) {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return {lead, 1};
    // Sequence length, payload bits of the lead byte, smallest value of that length.
    std::size_t length = 0;
    char32_t c = 0;
    // The smallest value exposes overlong forms: C0 80 decodes to 0, below 0x80, and is malformed
    // with length 2.
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        min = 0x10000;
    } else {
        return {std::nullopt, 1};
    }
    std::size_t taken = 1;
    // Stops before a byte that is no continuation, so it is read afresh: E2 82 41 yields a
    // malformed pair, and the next call finds 'A'.
    while (taken < length && taken < bytes.size() && IsContinuation(bytes[taken])) {
        c = (c << 6) | (bytes[taken] & 0x3F);
        ++taken;
    }
    if (taken != length || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {std::nullopt, taken};
    return {c, length};
}

Utf8Sequence ReadUtf8(std::string_view bytes) {
    return ReadUtf8(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace ombrix
