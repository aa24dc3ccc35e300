/*
 * Checks how raw text bytes are judged for typing: line arithmetic, characters without a key,
 * typing time and the figures shown. The line tests decode the bytes first and work on UTF-32 text
 * with a closing zero, while the survey tests hand bytes straight to CheckText, which settles the
 * encoding itself. Lines and columns count from 1, offsets from 0.
 */
#include "keyboard/text_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// The closing zero is not text: for "" it is the sole element, and the table below expects 0
// lines.
std::u32string Text(const std::string& s) {
    std::u32string out = DecodeText(Bytes(s)).chars;
    out.push_back(0);
    return out;
}

TEST(TextCheck, LinesEndAtEveryKindOfLineEnd) {
    const struct {
        const char* text;
        std::uint64_t lines;
        std::vector<std::uint64_t> starts;  // of lines 1, 2, ...
    } rows[] = {
        {"", 0, {}},
        {"a", 1, {0}},
        {"a\n", 1, {0}},
        {"ab\r\ncd", 2, {0, 4}},
        {"a\r\rb\n", 3, {0, 2, 3}},
        {"\n\n", 2, {0, 1}},
    };
    for (const auto& row : rows) {
        const std::u32string text = Text(row.text);
        EXPECT_EQ(LineCount(text), row.lines) << row.text;
        for (std::size_t i = 0; i < row.starts.size(); ++i) {
            EXPECT_EQ(LineStart(text, i + 1), row.starts[i]) << row.text << " line " << i + 1;
            EXPECT_EQ(LineOf(text, row.starts[i]), i + 1) << row.text;
        }
        EXPECT_EQ(LineStart(text, row.starts.size() + 1), std::nullopt) << row.text;
        EXPECT_EQ(LineStart(text, 0), std::nullopt);
    }
}

// A listing with block graphics, kanji, kana (which have keys), full-width
// ASCII, a zero-width space (dropped, yet a column) and a control character.
TEST(TextCheck, ListsEveryUntypableCharacterWithLineAndColumn) {
    const std::string listing =
        "10 REM ｹﾞｰﾑ 漢字テスト\r\n"
        "20 PRINT \"█▀▄\"\r\n"
        "30 PRINT \"ＡＢ\u200BＣ\"；\x01\r\n"
        "40 ' ─│┼ ☆\r\n";
    const TextCheck check = CheckText(Bytes(listing), TypingPace{});
    std::vector<std::string> lines;
    for (const UntypableCharacter& u : check.survey.untypable) lines.push_back(UntypableLine(u));
    const std::vector<std::string> expected = {
        "1:13 U+6F22 漢", "1:14 U+5B57 字", "2:11 U+2588 █", "2:12 U+2580 ▀", "2:13 U+2584 ▄",
        "3:17 U+0001",    "4:6 U+2500 ─",   "4:7 U+2502 │",  "4:8 U+253C ┼",  "4:10 U+2606 ☆",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(check.survey.lines, 4u);
    EXPECT_FALSE(check.survey.untypable[5].typedAsSpace) << "a control character is skipped";
    EXPECT_TRUE(check.survey.untypable[0].typedAsSpace);

    // Shift-JIS: the same kanji at the same place; raw bytes by their value.
    EXPECT_EQ(UntypableLine(CheckText(Bytes("1 \x8A\xBF"), TypingPace{}).survey.untypable.at(0)),
              "1:3 U+6F22 漢");
    // Byte 0x80 fits neither UTF-8 nor Shift-JIS here, so it is reported by value.
    EXPECT_EQ(UntypableLine(CheckText(Bytes("ab\r\nc\x80"), TypingPace{}).survey.untypable.at(0)),
              "2:2 byte 0x80");
    EXPECT_TRUE(CheckText(Bytes("10 PRINT \"ｱ\"\r\n"), TypingPace{}).survey.untypable.empty());
}

TEST(TextCheck, WaitsCountInTheTime) {
    // Three characters and a RETURN: four ticks, and the waits after them.
    const struct {
        // The character wait follows the RETURN too, the line wait comes once: {100, 40} gives 200
        // + 160 + 100 + 50 = 510 ms.
        TypingPace pace;
        std::int64_t ms;
    } rows[] = {
        {{0, 0}, 4 * 50 + 50},  // the closing tick
        {{500, 0}, 4 * 50 + 500 + 50},
        {{0, 40}, 4 * 50 + 4 * 40 + 50},
        {{100, 40}, 4 * 50 + 4 * 40 + 100 + 50},
    };
    for (const auto& row : rows) {
        const TextCheck check = CheckText(Bytes("abc\r\n"), row.pace);
        EXPECT_EQ(check.survey.ms, row.ms) << row.pace.lineWaitMs << " " << row.pace.charWaitMs;
        EXPECT_EQ(check.survey.characters, 3u);
    }
}

TEST(TextCheck, FiguresAsTheLinesShowThem) {
    EXPECT_EQ(WithThousands(0), "0");
    EXPECT_EQ(WithThousands(999), "999");
    EXPECT_EQ(WithThousands(1206), "1,206");
    EXPECT_EQ(WithThousands(1234567), "1,234,567");
    EXPECT_EQ(DurationText(0), "0:00");
    EXPECT_EQ(DurationText(68000), "1:08");
    // A started second counts as a whole one: 68001 ms rounds up to 69 s.
    EXPECT_EQ(DurationText(68001), "1:09");
    EXPECT_EQ(DurationText(3723000), "1:02:03");
}

}  // namespace
}  // namespace ombrix
