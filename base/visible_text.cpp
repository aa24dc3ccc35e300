#include "base/visible_text.h"

#include <cstdio>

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

// The character that starts text and its length in bytes; 0 for a byte that
// starts no well-formed UTF-8 sequence.
char32_t Decode(std::string_view text, std::size_t* length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    *length = 1;
    if (lead < 0x80) return lead;
    const std::size_t n = lead >= 0xF0 && lead <= 0xF4  ? 4
                          : lead >= 0xE0                ? 3
                          : lead >= 0xC2 && lead < 0xE0 ? 2
                                                        : 0;
    if (n == 0 || text.size() < n) return 0;
    char32_t c = lead & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *length = n;
    return c;
}

}  // namespace

std::string VisibleChar(char32_t c) {
    if (c < 0x20) return std::string{'^', static_cast<char>(c + 0x40)};
    if (c == 0x7F) return "^?";
    if (IsInvisible(c)) {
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
        std::size_t length = 1;
        const char32_t c = Decode(utf8, &length);
        if (c == '\n' && length == utf8.size()) {
            out += '\n';
        } else if (c == 0 && utf8[0] != '\0') {
            out += VisibleByte(static_cast<unsigned char>(utf8[0]));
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
