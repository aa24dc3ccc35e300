#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ombrix {

enum class TextEncoding {
    Ascii,     // bytes 0..127 only
    Utf8,      // valid UTF-8 with non-ASCII characters (a leading BOM dropped)
    ShiftJis,  // not UTF-8, but well-formed Shift-JIS (code page 932)
    Bytes,     // neither: every byte on its own
};

const char* TextEncodingName(TextEncoding encoding);

struct DecodedText {
    std::u32string chars;
    TextEncoding encoding = TextEncoding::Ascii;
};

// In Bytes texts a byte of 128 or more stands for itself as this base plus
// the byte: a lone low surrogate, which no decoded character can be.
inline constexpr char32_t kRawByteBase = 0xDC00;
inline bool IsRawByte(char32_t c) {
    return c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF;
}

// The characters of UTF-8 text, or nothing when it is not valid UTF-8
// (overlong forms, surrogates and values above U+10FFFF are invalid).
std::optional<std::u32string> DecodeUtf8(std::span<const std::uint8_t> bytes);

// The same reader, lenient: every malformed sequence (a lead byte with the
// continuation bytes that follow it, or a stray byte) becomes one U+FFFD.
std::u32string DecodeUtf8Lenient(std::span<const std::uint8_t> bytes);

// The characters of Shift-JIS text, or nothing when a byte fits no character
// shape (80, A0, FD-FF, a lead byte without its trail byte). A well-formed
// double-byte code without a character decodes to U+FFFD.
std::optional<std::u32string> DecodeShiftJis(std::span<const std::uint8_t> bytes);

// ASCII, else UTF-8 when valid (a leading BOM dropped), else Shift-JIS when
// well-formed, else byte by byte: the first encoding that takes the text.
DecodedText DecodeText(std::span<const std::uint8_t> bytes);

// UTF-8 form of one character; U+FFFD for values that are not characters.
std::string EncodeUtf8(char32_t c);

// UTF-8 form of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

}  // namespace ombrix
