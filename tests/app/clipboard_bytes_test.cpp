#include "app/clipboard_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ClipboardBytes, Utf8ReducesLikeTheUnicodeClipboard) {
    struct Case {
        const char* name;
        std::string utf8;
        Bytes expected;
    };
    const Case cases[] = {
        {"accent",
         "a\xC3\xA9"
         "b",
         {97, 32, 98, 0}},
        {"empty", "", {0}},
        {"astral", "x\xF0\x9F\x98\x80y", {'x', 32, 32, 'y', 0}},  // surrogate pair: two spaces
        {"three-byte", "\xE2\x82\xAC", {32, 0}},
        {"controls kept", "1\r\n\t\x7F", {'1', 13, 10, 9, 127, 0}},
        {"stops at nul", std::string("ab\0cd", 5), {'a', 'b', 0}},
        {"lone continuation",
         "a\x80"
         "b",
         {'a', 32, 'b', 0}},
        {"truncated sequence", "a\xE2\x82", {'a', 32, 0}},
        {"cut short by ascii",
         "\xE2\x82"
         "A",
         {32, 'A', 0}},
        {"overlong", "\xC0\xAF", {32, 0}},
        {"encoded surrogate", "\xED\xA0\x80", {32, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipboardBytesFromUtf8(c.utf8), c.expected) << c.name;
    }
}

TEST(ClipboardBytes, Utf16UnitsBecomeOneByteEach) {
    Bytes out;
    AppendUtf16AsBytes(u"A\u00e9\U0001F600\u007f\u0080", out);
    EXPECT_EQ(out, (Bytes{'A', 32, 32, 32, 127, 32}));
    out.clear();
    AppendUtf16AsBytes(std::u16string_view(u"ab\0c", 4), out);
    EXPECT_EQ(out, (Bytes{'a', 'b'}));
}

TEST(ClipboardBytes, AnsiTextPassesHighBytesThrough) {
    Bytes out;
    AppendAnsiBytes(std::string_view("a\xE9"
                                     "b\0z",
                                     5),
                    out);
    EXPECT_EQ(out, (Bytes{97, 0xE9, 98}));
}

TEST(ClipboardBytes, Utf8ToUtf16KeepsSurrogatePairs) {
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
    EXPECT_EQ(Utf8ToUtf16("\xF4\x90\x80\x80"), std::u16string(1, 0xFFFD));  // above U+10FFFF
}

}  // namespace
}  // namespace ombrix
