// The program's key, character and romaji tables against the golden copies,
// each compared whole: a swapped pattern, a wrong stroke or a missing row
// anywhere shows as a line of the difference.
#include "tests/golden/golden_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "keyboard/fm77av_key.h"
#include "keyboard/text_typing.h"
#include "keyboard/translation.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

// Lines built by appending: GCC 12 warns falsely on some chains of operator+.
std::string Line(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

std::string StrokeText(const KeyStroke& s) {
    if (s.key == fmkey::NONE) return "-";
    std::string out = s.shift ? "shift-" : "";
    out += Fm77avKeyNameOf(s.key);
    return out;
}

TEST(GoldenTables, PressPatternsAndKeyNames) {
    std::vector<std::string> program;
    for (Fm77avKey k = 1; k < kFm77avKeyCount; ++k) {
        program.push_back(Line({std::to_string(k), Fm77avKeyNameOf(k), PressPattern(k)}));
    }
    EXPECT_EQ(golden::Joined(program), golden::Joined(golden::PressPatterns()));
    EXPECT_EQ(PressPattern(0), "");
    EXPECT_EQ(PressPattern(kFm77avKeyCount), "");
}

TEST(GoldenTables, CharacterTable) {
    std::vector<std::string> program;
    for (const CharRow& row : CharTable()) {
        program.push_back(
            Line({std::to_string(row.ch), Fm77avKeyNameOf(row.stroke.key), row.stroke.shift ? "1" : "0"}));
        EXPECT_FALSE(row.stroke.ctrl || row.stroke.graph) << "character " << int{row.ch};
    }
    EXPECT_EQ(golden::Joined(program), golden::Joined(golden::CharTableRows()));
    // The look-up serves every byte by the same table, and no other byte.
    CapturedStdout captured;
    for (int ch = 1; ch < 256; ++ch) {
        const KeyStroke s = CharToKey(static_cast<unsigned char>(ch));
        const auto row = std::find_if(CharTable().begin(), CharTable().end(),
                                      [&](const CharRow& r) { return r.ch == ch; });
        EXPECT_EQ(s, row == CharTable().end() ? KeyStroke{} : row->stroke) << "character " << ch;
    }
    captured.Take();
}

// Row order carries no meaning in the romaji table, so both sides are sorted.
TEST(GoldenTables, RomajiTable) {
    std::vector<std::string> program;
    for (const RomajiRow& row : RomajiTable()) {
        if (row.text[0] == '\0') continue;  // an end row, if the table has one
        program.push_back(Line({row.text, row.keepLast ? "1" : "0", StrokeText(row.strokes[0]),
                                StrokeText(row.strokes[1]), StrokeText(row.strokes[2])}));
        for (const KeyStroke& s : row.strokes) EXPECT_FALSE(s.ctrl || s.graph) << row.text;
        const RomajiRow found = RomajiLookup(row.text);
        EXPECT_STREQ(found.text, row.text);
    }
    std::vector<std::string> expected = golden::RomajiRows();
    std::sort(program.begin(), program.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(golden::Joined(program), golden::Joined(expected));
}

// Every code point is asked: the characters typing drops are the format
// characters and the variation selectors (which are marks), no more.
TEST(GoldenTables, DroppedCharactersAreTheFormatCharacters) {
    std::vector<std::pair<char32_t, char32_t>> expected;
    for (const std::string& row : golden::FormatCharacterRuns()) {
        const std::size_t space = row.find(' ');
        expected.emplace_back(static_cast<char32_t>(std::stoul(row.substr(0, space), nullptr, 16)),
                              static_cast<char32_t>(std::stoul(row.substr(space + 1), nullptr, 16)));
    }
    expected.emplace_back(0xFE00, 0xFE0F);
    expected.emplace_back(0xE0100, 0xE01EF);
    std::sort(expected.begin(), expected.end());
    std::vector<std::pair<char32_t, char32_t>> program;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (!IsInvisible(c)) continue;
        if (!program.empty() && program.back().second + 1 == c) {
            program.back().second = c;
        } else {
            program.emplace_back(c, c);
        }
    }
    EXPECT_EQ(program, expected);
}

}  // namespace
}  // namespace ombrix
