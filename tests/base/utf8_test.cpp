// The one UTF-8 reader: what each sequence is, and how far it reaches, which
// every caller steps by (text decoding, the window's text input, the panel's
// message line).
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace ombrix {
namespace {

TEST(Utf8, ReadsOneSequenceAndSpansWhatAMalformedOneAnnounced) {
    struct Case {
        std::string_view bytes;
        std::optional<char32_t> c;
        std::size_t length;
    };
    const Case cases[] = {
        {"A\x80", U'A', 1},
        {"\xC3\xA9z", U'\u00E9', 2},
        {"\xE3\x82\xAB", U'\u30AB', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\xC0\xAF", std::nullopt, 2},          // overlong
        {"\xED\xA0\x80", std::nullopt, 3},      // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt, 4},  // above U+10FFFF
        {"\xE3\x81z", std::nullopt, 2},         // cut short by a letter
        {"\xE3\x81", std::nullopt, 2},          // cut short by the end
        {"\x80\x80", std::nullopt, 1},          // a stray continuation
        {"\xF8\x80\x80", std::nullopt, 1},      // an impossible lead byte
        {"\xC3\xA9\x80", U'\u00E9', 2},         // a continuation too many is the next one's
    };
    for (const Case& c : cases) {
        const Utf8Sequence read = ReadUtf8(c.bytes);
        EXPECT_EQ(read.c, c.c) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(read.length, c.length) << testing::PrintToString(std::string(c.bytes));
    }
}

}  // namespace
}  // namespace ombrix
