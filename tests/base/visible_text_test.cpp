#include "base/visible_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/user_message.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

// What could drive a terminal or hide in it shows as itself; the rest passes.
TEST(VisibleText, ControlsAndInvisibleCharactersShowAsEscapes) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain text, 1 + 2 = 3", "plain text, 1 + 2 = 3"},
        {"\x1b[2Jcleared", "^[[2Jcleared"},
        {"abc\bd\re\tf", "abc^Hd^Me^If"},
        {"del\x7f", "del^?"},
        {std::string("nul\0x", 5), "nul^@x"},
        {"line one\nline two\n", "line one^Jline two\n"},
        {"\xc2\x85"
         "next line",
         "<U+0085>next line"},  // C1 NEL
        {"\xe2\x80\xae"
         "evil.txt",
         "<U+202E>evil.txt"},                            // right-to-left override
        {"zero\xe2\x80\x8bwidth", "zero<U+200B>width"},  // zero-width space
        {"\xef\xbb\xbf"
         "bom",
         "<U+FEFF>bom"},
        {"カナ 漢字 \xf0\x9f\x98\x80", "カナ 漢字 \xf0\x9f\x98\x80"},  // printing characters stay
        {"\xb1\xff", "\\xB1\\xFF"},                                    // no UTF-8
        {"\xe3\x82", "\\xE3\\x82"},                                    // cut short
        {"\xc0\xaf", "\\xC0\\xAF"},                                    // overlong
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                           // a surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(VisibleText(c.in), c.out) << c.in;
    EXPECT_EQ(VisibleChar(0x1B), "^[");
    EXPECT_EQ(VisibleChar(U'カ'), "カ");
    EXPECT_EQ(VisibleByte(0xB1), "\\xB1");
}

// A file name from the user reaches the console, the log and the message line
// escaped alike.
TEST(VisibleText, AReportShowsItsArgumentsEscaped) {
    CapturedStdout console;
    Report(MessageId::FileIsMissing, {{"file", "a\x1b[2Jb\r.bas"}});
    EXPECT_EQ(console.Take(), "Cannot open \"a^[[2Jb^M.bas\" for auto-type: no such file.\n");
    EXPECT_EQ(LatestUserMessage().text, "Cannot open \"a^[[2Jb^M.bas\" for auto-type: no such file.");
}

}  // namespace
}  // namespace ombrix
