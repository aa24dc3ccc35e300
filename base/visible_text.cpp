/*
 * Rewrites text so that controls, invisible characters and bytes that are no UTF-8 show up as
 * printable marks. VisibleText walks the input one sequence at a time with ReadUtf8, copies what
 * is already visible and leaves the rest to VisibleChar or VisibleByte.
 */
#include "base/visible_text.h"

#include <cstdio>

#include "base/utf8.h"

namespace ombrix {
namespace {

// Characters that show nothing but change how the text around them shows.
struct Range {
    char32_t first, last;
};
constexpr Range kInvisible[] = {
    {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x180E, 0x180E}, {0x200B, 0x200F},
    {0x2028, 0x202E}, {0x2060, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
};

bool IsInvisible(char32_t c) {
    if (c >= 0x80 && c <= 0x9F) return true;
    for (const Range& r : kInvisible) {
        if (c >= r.first && c <= r.last) return true;
    }
    return false;
}

// Expects a valid code point. U+20AC takes the three-byte branch and gives E2 82 AC.
std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

std::string VisibleChar(char32_t c) {
    // Caret notation: ESC is 0x1B, and 0x1B + 0x40 is '['.
    if (c < 0x20) return std::string{'^', static_cast<char>(c + 0x40)};
    if (c == 0x7F) return "^?";
    if (IsInvisible(c)) {
        // Everything IsInvisible accepts lies below 0x10000, so the longest result has 8
        // characters, as in <U+202E>.
        char text[16];
        std::snprintf(text, sizeof text, "<U+%04X>", static_cast<unsigned>(c));
        return text;
    }
    return Utf8(c);
}

std::string VisibleByte(unsigned char byte) {
    if (byte < 0x80) return VisibleChar(byte);
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

std::string VisibleText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Sequence sequence = ReadUtf8(utf8);
        const std::size_t length = sequence.length;
        // A malformed sequence becomes 0 here, which cannot pass for a line end; the next branch
        // then tests sequence.c itself and tells it from a real NUL, which ends as "^@".
        const char32_t c = sequence.c.value_or(0);
        // Only a line end that closes the text stays. One further in becomes "^J", so a message
        // cannot spread over several lines.
        if (c == '\n' && length == utf8.size()) {
            out += '\n';
        } else if (!sequence.c) {
            // Each byte gets its own mark: a cut-off E2 82 is written as \xE2\x82.
            for (std::size_t i = 0; i < length; ++i) out += VisibleByte(static_cast<unsigned char>(utf8[i]));
        } else if (c >= 0x20 && c != 0x7F && !IsInvisible(c)) {
            out.append(utf8.substr(0, length));
        } else {
            out += VisibleChar(c);
        }
        utf8.remove_prefix(length);
    }
    return out;
}

}  // namespace ombrix
