/*
 * Turns bytes of unknown encoding into code points, and code points or UTF-16 back into UTF-8.
 * DecodeText walks the decoder table and keeps the first result that is not nullopt, so each
 * decoder must refuse the whole text at the first byte it cannot take. The same table supplies the
 * encoding names. Both ways out to UTF-8 end in AppendUtf8, which puts U+FFFD in place of values
 * that are no characters. The functions share only constant tables, so they can be called in any
 * order.
 */
#include "keyboard/text_decoding.h"

#include "base/utf8.h"
#include "keyboard/shift_jis_table.h"

namespace ombrix {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;

// Index of a Shift-JIS lead or trail byte within its table dimension, or -1.
int LeadIndex(std::uint8_t b) {
    if (b >= 0x81 && b <= 0x9F) return b - 0x81;
    // The second lead range follows the first 31 rows: E0 gives 31 and FC gives 59, the last row
    // of the table.
    if (b >= 0xE0 && b <= 0xFC) return b - 0xE0 + (0x9F - 0x81 + 1);
    return -1;
}

int TrailIndex(std::uint8_t b) {
    if (b >= 0x40 && b <= 0x7E) return b - 0x40;
    // 7F is no trail byte, so the columns close up over it: 7E gives 62, 80 gives 63 and FC gives
    // 187, the last column.
    if (b >= 0x80 && b <= 0xFC) return b - 0x80 + (0x7E - 0x40 + 1);
    return -1;
}

bool IsHalfWidthKatakanaByte(std::uint8_t b) {
    return b >= 0xA1 && b <= 0xDF;
}

void AppendUtf8(char32_t c, std::string& out) {
    // Catches raw-byte values as well, since they lie among the low surrogates; their byte is lost
    // here, so callers that want it must test IsRawByte first.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // The lead byte takes the bits above the low six: U+00A5 becomes C2 A5.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::optional<std::u32string> DecodeAscii(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        // An empty text passes, so it is reported as ASCII.
        if (b >= 0x80) return std::nullopt;
    }
    std::u32string chars;
    chars.reserve(bytes.size() + 1);  // and the NUL that typing appends
    chars.assign(bytes.begin(), bytes.end());
    return chars;
}

std::optional<std::u32string> DecodeUtf8WithoutBom(std::span<const std::uint8_t> bytes) {
    std::optional<std::u32string> chars = DecodeUtf8(bytes);
    // Only the first mark goes; a later one stays in the text. DecodeUtf8 itself keeps even a
    // leading one.
    if (chars && !chars->empty() && chars->front() == kByteOrderMark) chars->erase(0, 1);
    return chars;
}

// Never refuses; it returns an optional only to fit the decoder table. Byte 80 becomes U+DC80.
std::optional<std::u32string> DecodeBytes(std::span<const std::uint8_t> bytes) {
    std::u32string chars;
    chars.reserve(bytes.size() + 1);
    for (std::uint8_t b : bytes) chars.push_back(b < 0x80 ? char32_t{b} : kRawByteBase + b);
    return chars;
}

struct TextDecoder {
    TextEncoding encoding;
    const char* name;
    std::optional<std::u32string> (*decode)(std::span<const std::uint8_t>);
};

// Tried in order; the first that takes the text decodes it. The last takes anything.
constexpr TextDecoder kDecoders[] = {
    {TextEncoding::Ascii, "ASCII", DecodeAscii},
    {TextEncoding::Utf8, "UTF-8", DecodeUtf8WithoutBom},
    {TextEncoding::ShiftJis, "Shift-JIS", DecodeShiftJis},
    {TextEncoding::Bytes, "bytes", DecodeBytes},
};

}  // namespace

const char* TextEncodingName(TextEncoding encoding) {
    for (const TextDecoder& decoder : kDecoders) {
        if (decoder.encoding == encoding) return decoder.name;
    }
    return "bytes";
}

std::optional<std::u32string> DecodeUtf8(std::span<const std::uint8_t> bytes) {
    std::u32string chars;
    chars.reserve(bytes.size() + 1);  // and the NUL that typing appends
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence sequence = ReadUtf8(bytes.subspan(i));
        // One malformed sequence rejects the whole text, which lets DecodeText go on to Shift-JIS.
        if (!sequence.c) return std::nullopt;
        chars.push_back(*sequence.c);
        i += sequence.length;
    }
    return chars;
}

std::u32string DecodeUtf8Lenient(std::span<const std::uint8_t> bytes) {
    std::u32string chars;
    chars.reserve(bytes.size() + 1);
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence sequence = ReadUtf8(bytes.subspan(i));
        chars.push_back(sequence.c.value_or(kReplacement));
        // A malformed sequence must have a length of at least 1 too, or the loop would not end.
        i += sequence.length;
    }
    return chars;
}

std::optional<std::u32string> DecodeShiftJis(std::span<const std::uint8_t> bytes) {
    std::u32string chars;
    chars.reserve(bytes.size() + 1);  // and the NUL that typing appends
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80) {
            // 5C stays a backslash rather than a yen sign, so the backslash escapes of auto-type
            // work in Shift-JIS texts too.
            chars.push_back(b);
        } else if (IsHalfWidthKatakanaByte(b)) {
            // The 63 bytes map in order: A1 to U+FF61, DF to U+FF9F.
            chars.push_back(0xFF61 + (b - 0xA1));
        } else {
            const int lead = LeadIndex(b);
            // A lead byte at the very end has no trail byte; the -1 makes the text fail instead of
            // reading past it.
            const int trail = i + 1 < bytes.size() ? TrailIndex(bytes[i + 1]) : -1;
            if (lead < 0 || trail < 0) return std::nullopt;
            const char32_t c = kShiftJisDoubleByte[lead][trail];
            // A 0 from the table must not get through: typing would take it for a NUL.
            chars.push_back(c != 0 ? c : kReplacement);
            ++i;
        }
    }
    return chars;
}

// UTF-8 has to be tried before Shift-JIS, because valid UTF-8 can also be well-formed Shift-JIS:
// E3 81 82 E3 81 82 splits into the pairs E3 81, 82 E3 and 81 82.
DecodedText DecodeText(std::span<const std::uint8_t> bytes) {
    for (const TextDecoder& decoder : kDecoders) {
        if (std::optional<std::u32string> chars = decoder.decode(bytes))
            return {std::move(*chars), decoder.encoding};
    }
    return {{}, TextEncoding::Bytes};  // not reached: the last decoder takes any bytes
}

std::string EncodeUtf8(char32_t c) {
    std::string out;
    AppendUtf8(c, out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Each surrogate carries ten bits: D83D DE00 gives 10000 + F400 + 200 = U+1F600. The
            // extra step then skips the low half.
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
            ++i;
        } else {
            AppendUtf8(unit, out);  // a lone surrogate becomes U+FFFD
        }
    }
    return out;
}

}  // namespace ombrix
