/*
 * Pins how a byte string is judged to be ASCII, UTF-8, Shift-JIS or plain bytes, and which
 * characters it then yields. Escaped literals become byte vectors and go through the encoding
 * picker, the strict UTF-8 reader and the lenient one, with the way back to UTF-8 checked last.
 * The tests share no state, so their order does not matter.
 */
#include "keyboard/text_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix {
namespace {

// The conversion to uint8_t wraps modulo 256, so \x83 arrives as 0x83 even where char is signed.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct DecodeCase {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    std::u32string chars;
};

// Expected form of a text in no known encoding: bytes below 80 stay as they are, the others move
// up by kRawByteBase. Raw({0x83, ' '}) gives kRawByteBase + 0x83, then a plain space.
std::u32string Raw(std::initializer_list<char32_t> chars) {
    std::u32string out;
    for (char32_t c : chars) out.push_back(c < 0x80 ? c : kRawByteBase + c);
    return out;
}

TEST(TextDecoding, PicksTheEncodingAndDecodesOnce) {
    // The literal in the lone-80 row is split because b is a hex digit and would be read as part
    // of the \x80 escape.
    const DecodeCase cases[] = {
        {"empty", "", TextEncoding::Ascii, U""},
        {"ASCII with line ends and escapes", "10 PRINT 1\r\n\\\\\\CLS", TextEncoding::Ascii,
         U"10 PRINT 1\r\n\\\\\\CLS"},
        {"UTF-8 half-width kana", "\xEF\xBD\xB9\xEF\xBE\x9E\xEF\xBD\xB0\xEF\xBE\x91", TextEncoding::Utf8,
         U"ｹﾞｰﾑ"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF\xE3\x82\xAB\xE6\xBC\xA2", TextEncoding::Utf8, U"カ漢"},
        {"BOM alone", "\xEF\xBB\xBF", TextEncoding::Utf8, U""},
        {"BOM kept after the start", "a\xEF\xBB\xBF", TextEncoding::Utf8, U"a\uFEFF"},
        {"UTF-8 four bytes", "\xF0\x9F\x98\x80", TextEncoding::Utf8, U"\U0001F600"},
        {"Shift-JIS half-width kana", "\"\xB9\xDE\xB0\xD1\"", TextEncoding::ShiftJis, U"\"ｹﾞｰﾑ\""},
        {"Shift-JIS double-byte kana, mark, kanji", "\x83J\x82\xAA\x81[\x8A\xBF\x81\x40",
         TextEncoding::ShiftJis, U"カがー漢\u3000"},
        {"Shift-JIS backslash stays a backslash", "\\\xB1", TextEncoding::ShiftJis, U"\\ｱ"},
        {"Shift-JIS code without a character", "\x85\x40", TextEncoding::ShiftJis, U"\uFFFD"},
        {"overlong UTF-8 is half-width Shift-JIS", "\xC0\xAF", TextEncoding::ShiftJis, U"ﾀｯ"},
        {"UTF-8 cut short is a Shift-JIS pair", "\xE3\x81", TextEncoding::ShiftJis, U"縺"},
        {"lone 80: neither",
         "a\x80"
         "b",
         TextEncoding::Bytes, Raw({'a', 0x80, 'b'})},
        {"FF: neither", "\xFF", TextEncoding::Bytes, Raw({0xFF})},
        {"lead byte at the end: neither", "a\x83", TextEncoding::Bytes, Raw({'a', 0x83})},
        {"lead byte with a bad trail: neither", "\x83 ", TextEncoding::Bytes, Raw({0x83, ' '})},
        {"UTF-8 surrogate then a lone 80: neither", "\xED\xA0\x80", TextEncoding::Bytes,
         Raw({0xED, 0xA0, 0x80})},
    };
    for (const DecodeCase& dc : cases) {
        // One call must get both results right: C0 AF, overlong as UTF-8, has to be reported as
        // Shift-JIS and also read as two half-width kana.
        const DecodedText text = DecodeText(Bytes(dc.bytes));
        EXPECT_EQ(text.encoding, dc.encoding) << dc.what;
        EXPECT_EQ(text.chars, dc.chars) << dc.what;
    }
}

// Raw bytes span kRawByteBase + 0x80 to + 0xFF; + 0x7F is outside because ASCII bytes are never
// moved.
TEST(TextDecoding, RawBytesAreNeverDecodedCharacters) {
    EXPECT_TRUE(IsRawByte(kRawByteBase + 0x80));
    EXPECT_TRUE(IsRawByte(kRawByteBase + 0xFF));
    EXPECT_FALSE(IsRawByte(0x80));
    EXPECT_FALSE(IsRawByte(kRawByteBase + 0x7F));
    // No valid UTF-8 decodes to a lone surrogate.
    EXPECT_FALSE(DecodeUtf8(Bytes("\xED\xB2\x80")).has_value());
}

// A bad sequence costs one U+FFFD however many bytes it has: F4 90 80 80 gives one, while two
// stray 80s are two sequences and give two.
TEST(TextDecoding, LenientUtf8ReplacesEachMalformedSequenceOnce) {
    const struct {
        std::string bytes;
        std::u32string chars;
    } rows[] = {
        {"a\xE3\x82\xAB\xF0\x9F\x98\x80", U"aカ\U0001F600"},  // valid: as the strict reader
        {"\xE3\x82z", U"\uFFFDz"},                            // cut short: the letter stays
        {"\x80\x80", U"\uFFFD\uFFFD"},                        // stray continuations
        {"\xC0\xAF\xED\xA0\x80", U"\uFFFD\uFFFD"},            // overlong, surrogate
        {"\xF4\x90\x80\x80\xF0\x9F", U"\uFFFD\uFFFD"},        // above U+10FFFF, cut at the end
    };
    for (const auto& row : rows) EXPECT_EQ(DecodeUtf8Lenient(Bytes(row.bytes)), row.chars) << row.bytes;
}

// A surrogate is no character, so 0xD800 is written as U+FFFD (EF BF BD), while a proper UTF-16
// pair joins into one four-byte sequence.
TEST(TextDecoding, Utf8Forms) {
    EXPECT_EQ(EncodeUtf8(U'漢'), "\xE6\xBC\xA2");
    EXPECT_EQ(EncodeUtf8(U'a'), "a");
    EXPECT_EQ(EncodeUtf8(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(u"a\u30AB\U0001F600"), "a\xE3\x82\xAB\xF0\x9F\x98\x80");
    // Unpaired halves: a high one at the end, a low one alone.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xDC00), u'b', char16_t(0xD800)}),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ombrix
