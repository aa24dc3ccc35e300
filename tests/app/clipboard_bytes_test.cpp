#include "app/desktop/clipboard_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the expected buffer; the zero is added here so that the table rows can leave it out.
Bytes Utf8Bytes(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

TEST(ClipboardBytes, Utf8IsKeptAndMalformedSequencesBecomeReplacements) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string expected;  // before the closing zero byte
    };
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    // A sequence cut short gives one replacement for all its bytes, so E2 82 becomes a single
    // U+FFFD, while F8 FF gives two, as neither byte can begin a character.
    const Case cases[] = {
        {"kana and accent", "\xEF\xBD\xB9\xC3\xA9", "\xEF\xBD\xB9\xC3\xA9"},
        {"empty", "", ""},
        {"astral", "x\xF0\x9F\x98\x80y", "x\xF0\x9F\x98\x80y"},
        {"controls kept", "1\r\n\t\x7F", "1\r\n\t\x7F"},
        {"stops at nul", std::string("ab\0cd", 5), "ab"},
        {"lone continuation", "a\x80z", "a" + r + "z"},
        {"truncated sequence", "a\xE2\x82", "a" + r},
        {"overlong", "\xC0\xAF", r},
        {"encoded surrogate", "\xED\xA0\x80", r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", r},
        {"cut short by a letter", "\xE3\x81z", r + "z"},
        {"impossible lead byte", "\xF8\xFF", r + r},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipboardBytesFromUtf8(c.utf8), Utf8Bytes(c.expected)) << c.name;
    }
}

TEST(ClipboardBytes, LoneLineFeedsGetACarriageReturn) {
    const struct {
        std::string in, out;
    } rows[] = {
        {"10 PRINT 1\n20 GOTO 10\n", "10 PRINT 1\r\n20 GOTO 10\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},            // already CR LF: unchanged
        {"\n\n", "\r\n\r\n"},                    // blank lines, at the very start too
        {"a\rb\n\r\n", "a\rb\r\n\r\n"},          // a lone CR stays; LF CR LF: one added
        {"\xE3\x81\x8B\n", "\xE3\x81\x8B\r\n"},  // after a multi-byte character
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(LoneLineFeedsToCrLf(row.in), row.out) << row.in;
}

TEST(ClipboardBytes, Utf16UnitsBecomeUtf8) {
    Bytes out;
    // U+1F600 is two UTF-16 units but must come out as one four-byte sequence.
    AppendUtf16AsUtf8(u"A\u00e9\U0001F600\u30AB", out);
    const std::string utf8 = "A\xC3\xA9\xF0\x9F\x98\x80\xE3\x82\xAB";
    EXPECT_EQ(out, Bytes(utf8.begin(), utf8.end()));
    out.clear();
    AppendUtf16AsUtf8(std::u16string_view(u"ab\0c", 4), out);
    EXPECT_EQ(out, (Bytes{'a', 'b'}));
    out.clear();
    // A high surrogate with no partner becomes U+FFFD.
    AppendUtf16AsUtf8(std::u16string{u'a', char16_t(0xD800)}, out);
    EXPECT_EQ(out, (Bytes{'a', 0xEF, 0xBF, 0xBD}));
}

TEST(ClipboardBytes, AnsiTextPassesHighBytesThrough) {
    Bytes out;
    // The literal is split because a hex escape swallows every hex digit after it, the letter b
    // included. The length 5 keeps the embedded zero and the z in view, so the test shows that
    // copying stops at the zero.
    AppendAnsiBytes(std::string_view("a\xE9"
                                     "b\0z",
                                     5),
                    out);
    EXPECT_EQ(out, (Bytes{97, 0xE9, 98}));
}

}  // namespace
}  // namespace ombrix
