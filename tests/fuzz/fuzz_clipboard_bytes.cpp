// The clipboard text's reduction to bytes on arbitrary UTF-8, UTF-16 and
// 8-bit input: what comes out is well-formed UTF-8 closed by one zero byte.
#include <string>

#include "app/desktop/clipboard_bytes.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ombrix;

namespace {

// Strict UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool WellFormedUtf8(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = p[i];
        // The top bits of the lead byte give the length: E3 >> 4 is 14, so three bytes. A stray
        // continuation byte, or F8 and above, gives 0 and is refused.
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > n) return false;
        // The mask keeps the payload bits of the lead byte. For E3 82 AB it is 0F, leaving 3; the
        // loop then makes C2 and finally 30AB.
        std::uint32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        // The smallest code point each length may carry, indexed by length. C0 AF decodes to 2F,
        // below 80, so it is overlong.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string WithoutCr(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only when a line feed follows; a lone CR stays and still counts in the
        // comparison.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::vector<std::uint8_t> bytes = ClipboardBytesFromUtf8(text);
    fuzz::Require(!bytes.empty() && bytes.back() == 0, "closed by one zero byte");
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) fuzz::Require(bytes[i] != 0, "no zero byte inside");
    fuzz::Require(WellFormedUtf8(bytes.data(), bytes.size() - 1), "well-formed UTF-8 from UTF-8");
    const std::string_view reduced(reinterpret_cast<const char*>(bytes.data()), bytes.size() - 1);
    // Reducing a second time must change nothing, the closing zero included.
    fuzz::Require(ClipboardBytesFromUtf8(reduced) == bytes, "a reduced text stays as it is");
    const std::size_t zero = text.find('\0');
    // Without a zero byte, zero is npos and the head is the whole text.
    const std::string_view head = text.substr(0, zero);
    if (WellFormedUtf8(reinterpret_cast<const std::uint8_t*>(head.data()), head.size())) {
        fuzz::Require(reduced == head, "well-formed text passes unchanged");
    }

    // Pairs the bytes low byte first and leaves out an odd last one. Arbitrary pairs can form
    // unpaired surrogates, which must not reach the UTF-8 either.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    std::vector<std::uint8_t> utf8;
    AppendUtf16AsUtf8(units, utf8);
    fuzz::Require(WellFormedUtf8(utf8.data(), utf8.size()), "well-formed UTF-8 from UTF-16");
    for (std::uint8_t b : utf8) fuzz::Require(b != 0, "no zero byte from UTF-16");

    std::vector<std::uint8_t> ansi;
    AppendAnsiBytes(text, ansi);
    fuzz::Require(ansi.size() == head.size(), "8-bit text up to its first zero byte");

    const std::string crlf = LoneLineFeedsToCrLf(text);
    for (std::size_t i = 0; i < crlf.size(); ++i) {
        fuzz::Require(crlf[i] != '\n' || (i > 0 && crlf[i - 1] == '\r'), "every line feed after a CR");
    }
    // Both sides lose the CR of each CR LF pair: "a\nb\r\n" and its converted form "a\r\nb\r\n"
    // both become "a\nb\n". Any other change to the text would show.
    fuzz::Require(WithoutCr(crlf) == WithoutCr(text), "only carriage returns added");
    return 0;
}
