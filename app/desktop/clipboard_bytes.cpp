/*
 * Turns clipboard text of different encodings into the byte form typing takes, cutting it at the
 * first zero. The two Append functions add no closing zero, so their caller does, while
 * ClipboardBytesFromUtf8 adds its own.
 */
#include "app/desktop/clipboard_bytes.h"

#include "keyboard/text_decoding.h"

namespace ombrix {

void AppendUtf16AsUtf8(std::u16string_view units, std::vector<std::uint8_t>& out) {
    // Without a zero unit, end is npos and substr takes the whole text.
    const std::size_t end = units.find(u'\0');
    const std::string utf8 = Utf16ToUtf8(units.substr(0, end));
    out.insert(out.end(), utf8.begin(), utf8.end());
}

void AppendAnsiBytes(std::string_view text, std::vector<std::uint8_t>& out) {
    for (char c : text) {
        if (c == '\0') {
            break;
        }
        out.push_back(static_cast<std::uint8_t>(c));
    }
}

std::string LoneLineFeedsToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    char previous = 0;
    for (char c : text) {
        // previous is the last input character, not the last one written: LF LF becomes CR LF CR
        // LF, and an existing CR LF stays as it is.
        if (c == '\n' && previous != '\r') out.push_back('\r');
        out.push_back(c);
        previous = c;
    }
    return out;
}

std::vector<std::uint8_t> ClipboardBytesFromUtf8(std::string_view utf8) {
    const std::string_view text = utf8.substr(0, utf8.find('\0'));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() + 1);
    for (char32_t c :
         DecodeUtf8Lenient(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
        const std::string sequence = EncodeUtf8(c);
        bytes.insert(bytes.end(), sequence.begin(), sequence.end());
    }
    bytes.push_back(0);
    return bytes;
}

}  // namespace ombrix
