/*
 * Converts text between UTF-8, UTF-16 and plain bytes for the clipboard. Text from a UTF-8
 * clipboard goes to UTF-16 and back, which replaces malformed sequences and cuts the text at its
 * first zero, and then gets a closing zero byte.
 */
#include "app/clipboard_bytes.h"

#include "keyboard/text_decoding.h"

namespace ombrix {

void AppendUtf16AsUtf8(std::u16string_view units, std::vector<std::uint8_t>& out) {
    // Without a zero unit this is npos, and substr then takes the whole text.
    const std::size_t end = units.find(u'\0');
    const std::string utf8 = Utf16ToUtf8(units.substr(0, end));
    out.insert(out.end(), utf8.begin(), utf8.end());
}

void AppendAnsiBytes(std::string_view text, std::vector<std::uint8_t>& out) {
    for (char c : text) {
        if (c == '\0') {
            break;
        }
        // The cast keeps the bit pattern where char is signed: a byte 0x82 held as -126 is stored
        // as 130.
        out.push_back(static_cast<std::uint8_t>(c));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    constexpr char16_t kReplacement = 0xFFFD;
    std::u16string units;
    // Enough for any input, since no sequence gives more units than it has bytes: one byte gives
    // one unit, four bytes give two.
    units.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        std::size_t length = 0;
        std::uint32_t cp = 0;
        // The smallest code point that needs this length. It exposes overlong forms: C0 80 decodes
        // to 0, below 0x80, and is replaced.
        std::uint32_t min = 0;
        if (lead < 0x80) {
            units.push_back(lead);
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
            min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
            min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
            min = 0x10000;
        }
        std::size_t taken = 1;
        // Stops at the first byte that is not a continuation, leaving it for the next round: E3 81
        // 41 gives one U+FFFD and then the letter A. A bad lead byte has length 0, so it is
        // consumed alone.
        while (length != 0 && taken < length && i + taken < utf8.size() &&
               (static_cast<std::uint8_t>(utf8[i + taken]) & 0xC0) == 0x80) {
            cp = (cp << 6) | (static_cast<std::uint8_t>(utf8[i + taken]) & 0x3F);
            ++taken;
        }
        i += taken;
        if (length == 0 || taken != length || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            units.push_back(kReplacement);
        } else if (cp >= 0x10000) {
            // Splits the code point into a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
            // upper bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
    }
    return units;
}

std::string LoneLineFeedsToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    char previous = 0;
    for (char c : text) {
        // Compares with the previous input character, so an existing CR LF stays as it is while
        // two line feeds in a row each get a CR. A line feed at the very start gets one too, as
        // previous begins at 0.
        if (c == '\n' && previous != '\r') out.push_back('\r');
        out.push_back(c);
        previous = c;
    }
    return out;
}

std::vector<std::uint8_t> ClipboardBytesFromUtf8(std::string_view utf8) {
    std::vector<std::uint8_t> bytes;
    AppendUtf16AsUtf8(Utf8ToUtf16(utf8), bytes);
    bytes.push_back(0);
    return bytes;
}

}  // namespace ombrix
