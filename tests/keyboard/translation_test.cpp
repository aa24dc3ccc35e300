/*
 * Checks the three ways text turns into FM77AV key strokes: single characters, key names and
 * romaji syllables. For characters and syllables the whole table is first tested for its shape,
 * then samples go through the lookup, so the samples can rely on rules such as a filled first
 * stroke in each row. A failed lookup yields key 0 or an empty row, not an error. Translating a
 * character also prints a console line, which is why those tests capture stdout around the call.
 */
#include "keyboard/translation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "keyboard/text_decoding.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

// Returns the console text and hands the stroke back through the reference. The flush comes before
// Take because stdio may still hold the line in its buffer.
std::string CapturedCharToKey(unsigned char ch, KeyStroke& stroke) {
    CapturedStdout captured;
    stroke = CharToKey(ch);
    std::fflush(stdout);
    return captured.Take();
}

TEST(CharTable, TabAndPrintableAsciiInOrder) {
    const std::span<const CharRow> table = CharTable();
    // One row for the tab and 95 for codes 32 to 126. With the tab at index 0, row i holds code 31
    // + i: row 1 is the space, row 95 is '~'.
    ASSERT_EQ(table.size(), 96u);
    EXPECT_EQ(table[0].ch, '\t');
    for (std::size_t i = 1; i < table.size(); ++i) {
        EXPECT_EQ(table[i].ch, 31 + i);
        EXPECT_NE(table[i].stroke.key, fmkey::NONE) << "char " << int(table[i].ch);
    }
    for (const CharRow& row : table) {
        EXPECT_FALSE(row.stroke.ctrl) << "char " << int(row.ch);
        EXPECT_FALSE(row.stroke.graph) << "char " << int(row.ch);
    }
}

TEST(CharToKey, KeysAndShiftOfSampleCharacters) {
    struct Case {
        unsigned char ch;
        Fm77avKey key;
        bool shift;
    };
    // Digits and signs such as '*' and '=' go to the numeric pad, while '!' and '#' are shifted
    // keys of the main row. Codes without a key, among them CR, LF and those from 127 up, give key
    // 0 without shift.
    const Case cases[] = {
        {'a', fmkey::A, false},
        {'A', fmkey::A, true},
        {'q', 38, false},
        {'Z', 65, true},
        {'1', fmkey::NUM_1, false},
        {'0', fmkey::NUM_0, false},
        {'!', fmkey::K1, true},
        {'"', fmkey::DOUBLE_QUOTE, false},
        {'#', fmkey::K3, true},
        {'&', fmkey::K6, true},
        {'\'', fmkey::K7, true},
        {')', fmkey::K9, true},
        {'*', fmkey::NUM_STAR, false},
        {',', fmkey::NUM_COMMA, false},
        {'/', fmkey::NUM_SLASH, false},
        {'=', fmkey::NUM_EQUAL, false},
        {':', fmkey::COLON, false},
        {';', fmkey::SEMICOLON, false},
        {'<', fmkey::COMMA, true},
        {'?', fmkey::SLASH, true},
        {'@', fmkey::AT, false},
        {'`', fmkey::AT, true},
        {'\\', fmkey::YEN, false},
        {'|', fmkey::YEN, true},
        {'^', fmkey::HAT, false},
        {'~', fmkey::HAT, true},
        {'_', fmkey::DOUBLE_QUOTE, true},
        {'}', fmkey::RIGHT_SQUARE_BRACKET, true},
        {' ', fmkey::MID_SPACE, false},
        {'\t', fmkey::TAB, false},
        {'\r', 0, false},
        {'\n', 0, false},
        {1, 0, false},
        {127, 0, false},
        {128, 0, false},
        {255, 0, false},
    };
    for (const Case& c : cases) {
        KeyStroke stroke;
        const std::string out = CapturedCharToKey(c.ch, stroke);
        EXPECT_EQ(stroke, (KeyStroke{c.key, c.shift, false, false})) << "char " << int(c.ch);
        if (c.ch >= 0x20 && c.ch < 0x7F) {
            EXPECT_EQ(out, std::string("Translateing: ") + static_cast<char>(c.ch) + "\n") << int(c.ch);
        }
        // The console line carries no control byte and no broken UTF-8.
        for (std::size_t i = 0; i + 1 < out.size(); ++i) {
            const unsigned char byte = static_cast<unsigned char>(out[i]);
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "char " << int(c.ch) << ": " << out;
        }
    }

    // Code 0 differs from the other codes without a key: it gives the empty stroke and prints no
    // line at all.
    KeyStroke stroke{fmkey::A, true, true, true};
    EXPECT_EQ(CapturedCharToKey(0, stroke), "");
    EXPECT_EQ(stroke, KeyStroke{});
}

TEST(CharToKey, LettersFollowTheKeyNames) {
    CapturedStdout captured;
    for (char upper = 'A'; upper <= 'Z'; ++upper) {
        const char name[2] = {upper, '\0'};
        // The lower-case letter is compared with the key named by its capital, so 'q' must give
        // the code of "Q".
        EXPECT_EQ(CharToKey(static_cast<unsigned char>(upper - 'A' + 'a')).key, KeyNameToCode(name)) << upper;
    }
    // Taking the text and dropping it keeps the 26 console lines out of the test's own output.
    std::fflush(stdout);
    captured.Take();
}

TEST(CharToKey, OneConsoleLineForEveryKindOfCharacter) {
    const struct {
        char32_t c;
        const char* line;
    } rows[] = {
        {U'a', "Translateing: a\n"},
        {kRawByteBase + 0xB1, "Translateing: \\xB1\n"},  // a byte of a text that is no encoding
        {U'\x1b', "Translateing: ^[\n"},                 // pasted: it would drive the terminal
        {U'\b', "Translateing: ^H\n"},
        {U'\r', "Translateing: ^M\n"},
        {U'\u0085', "Translateing: <U+0085>\n"},
        {U'\u202E', "Translateing: <U+202E>\n"},
        {U'カ', "Translateing: \xE3\x82\xAB\n"},
        {U'\U0001F600', "Translateing: \xF0\x9F\x98\x80\n"},
    };
    for (const auto& row : rows) {
        CapturedStdout captured;
        PrintTranslated(row.c);
        std::fflush(stdout);
        EXPECT_EQ(captured.Take(), row.line) << static_cast<unsigned>(row.c);
    }
}

TEST(KeyNameToCode, WholeWordsOnly) {
    struct Case {
        const char* text;
        Fm77avKey code;
    };
    // A name ends at CR, LF, a backslash or the end of the text, and must then match in full and
    // in case. So "PF10\\" is 11 and not the 2 of its prefix PF1, "A\\xyz" is 52, and "LEFT "
    // fails because a space does not end a name.
    const Case cases[] = {
        {"RETURN\r", 50},
        {"RETURN\r\n", 50},
        {"RETURN", 50},
        {"RETURNX", 0},
        {"return", 0},
        {"Return\r", 0},
        {"PF10\\", 11},
        {"PF1\\", 2},
        {"PF1", 2},
        {"PF10", 11},
        {"PF100", 0},
        {"PF1X", 0},
        {"LEFT", 18},
        {"LEFT\\", 18},
        {"LEFT_SHIFT", 64},
        {"LEFT_SHIFT\n", 64},
        {"LEFT_SHIFTY", 0},
        {"LEFT ", 0},
        {"LEFT_", 0},
        {"0", 23},
        {"0\\\\\\A", 23},
        {"01", 0},
        {"NUM_0", 91},
        {"NUM_", 0},
        {"A\\xyz", 52},
        {"\\RETURN", 0},
        {"NULL", 0},
        {"", 0},
        {"RIGHT_SQUARE_BRACKET", 63},
        {"DOUBLE_QUOTE\r", 75},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyNameToCode(c.text), c.code) << "text \"" << c.text << "\"";
    EXPECT_EQ(KeyNameToCode(nullptr), 0);
    // Round trip over codes 1 to 100: a key name that was misspelled or given to two codes would
    // come back as another number.
    for (Fm77avKey code = 1; code <= 100; ++code) {
        EXPECT_EQ(KeyNameToCode(Fm77avKeyNameOf(code)), code) << Fm77avKeyNameOf(code);
    }
}

TEST(KeyNameToCode, BoundedBufferEndsTheName) {
    // Buffers without a terminator: the sanitizer run catches any read past the end.
    struct Case {
        std::string bytes;
        Fm77avKey code;
    };
    const Case cases[] = {
        {"PF1", 2}, {"PF10", 11}, {"LEFT", 18}, {"LEFT_SHIFT", 64}, {"RET", 0}, {"", 0}, {"RETURN\rmore", 50},
    };
    for (const Case& c : cases) {
        // The vector holds exactly the characters of the name, without the zero that std::string
        // keeps behind them. For the empty case data() may be null, with length 0.
        const std::vector<char> buffer(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(KeyNameToCode(buffer.data(), buffer.size()), c.code) << c.bytes;
        EXPECT_EQ(KeyNameToCode(std::string_view(buffer.data(), buffer.size())), c.code) << c.bytes;
    }
    // A shorter view of a longer text ends where the view ends.
    EXPECT_EQ(KeyNameToCode(std::string_view("RETURNX", 6)), 50);
    EXPECT_EQ(KeyNameToCode(std::string_view("PF10", 3)), 2);
    // The length decides between names that share a beginning: the first four characters of
    // LEFT_SHIFT are LEFT, code 18, not 64.
    EXPECT_EQ(KeyNameToCode(std::string_view("LEFT_SHIFT", 4)), 18);
    EXPECT_EQ(KeyNameToCode(nullptr, 0), 0);
    // A null pointer gives 0 even with a length of 5, so the length alone must not lead to a read.
    EXPECT_EQ(KeyNameToCode(nullptr, 5), 0);
}

TEST(RomajiTable, RowsAreDistinctAndWellFormed) {
    const std::span<const RomajiRow> table = RomajiTable();
    ASSERT_EQ(table.size(), 202u);
    // Collects the spellings to find duplicates: a repeated one would leave the set smaller than
    // the 202 rows.
    std::set<std::string> texts;
    int keepLastRows = 0;
    for (const RomajiRow& row : table) {
        ASSERT_NE(row.text, nullptr);
        const std::string text = row.text;
        texts.insert(text);
        EXPECT_GE(text.size(), 1u);
        EXPECT_LE(text.size(), 3u);
        EXPECT_EQ(text.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << text;
        EXPECT_NE(row.strokes[0].key, fmkey::NONE) << text;
        // Strokes fill the slots from the front. Once an empty slot is seen a later stroke is a
        // failure, so a reader may stop at the first empty one.
        bool ended = false;
        for (const KeyStroke& s : row.strokes) {
            EXPECT_FALSE(s.ctrl || s.graph) << text;
            if (s.key == fmkey::NONE) {
                ended = true;
                EXPECT_FALSE(s.shift) << text;
            } else {
                EXPECT_FALSE(ended) << text << ": stroke after an empty slot";
            }
        }
        // These rows are two letters long but give a single stroke: Y if the first letter is n,
        // otherwise shifted Z, the same stroke as "xtu". "nn" also gives Y, yet without keepLast.
        if (row.keepLast) {
            ++keepLastRows;
            EXPECT_EQ(text.size(), 2u) << text;
            const KeyStroke expected = text[0] == 'n' ? KeyStroke{fmkey::Y} : KeyStroke{fmkey::Z, true};
            EXPECT_EQ(row.strokes[0], expected) << text;
            EXPECT_EQ(row.strokes[1].key, fmkey::NONE) << text;
        }
    }
    EXPECT_EQ(texts.size(), 202u);
    EXPECT_EQ(keepLastRows, 32);
}

TEST(RomajiLookup, SampleSyllables) {
    struct Case {
        const char* buffer;
        bool keepLast;
        KeyStroke strokes[3];
    };
    const KeyStroke none{};
    // Lookup takes the whole buffer in lower case: "k" is too short, "kyaa" too long and "KA" in
    // the wrong case, and all three give an empty row. "ja" uses all three slots: D, AT, shifted
    // K7.
    const Case cases[] = {
        {"k", false, {none, none, none}},
        {"kya", false, {{fmkey::G}, {fmkey::K7, true}, none}},
        {"kk", true, {{fmkey::Z, true}, none, none}},
        {"xtu", false, {{fmkey::Z, true}, none, none}},
        {"a", false, {{fmkey::K3}, none, none}},
        {"ga", false, {{fmkey::T}, {fmkey::AT}, none}},
        {"ja", false, {{fmkey::D}, {fmkey::AT}, {fmkey::K7, true}}},
        {"pya", false, {{fmkey::V}, {fmkey::LEFT_SQUARE_BRACKET}, {fmkey::K7, true}}},
        {"dhu", false, {{fmkey::S}, {fmkey::AT}, {fmkey::K4, true}}},
        {"wo", false, {{fmkey::K0, true}, none, none}},
        {"nn", false, {{fmkey::Y}, none, none}},
        {"nk", true, {{fmkey::Y}, none, none}},
        {"mu", false, {{fmkey::RIGHT_SQUARE_BRACKET}, none, none}},
        {"KA", false, {none, none, none}},
        {"kyaa", false, {none, none, none}},
        {"", false, {none, none, none}},
    };
    for (const Case& c : cases) {
        const RomajiRow row = RomajiLookup(c.buffer);
        EXPECT_EQ(row.keepLast, c.keepLast) << c.buffer;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(row.strokes[i], c.strokes[i]) << c.buffer << " stroke " << i;
        // An empty first stroke marks a miss, since the table test requires a first stroke in each
        // row. A miss has "" as its text, so it can be read without a null check.
        if (c.strokes[0].key == fmkey::NONE) {
            EXPECT_STREQ(row.text, "") << c.buffer;
        } else {
            EXPECT_STREQ(row.text, c.buffer);
        }
    }
    const RomajiRow none_row = RomajiLookup(nullptr);
    EXPECT_STREQ(none_row.text, "");
    EXPECT_EQ(none_row.strokes[0].key, fmkey::NONE);
}

}  // namespace
}  // namespace ombrix
