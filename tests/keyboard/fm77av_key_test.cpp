/*
 * Checks the key name table and the slot patterns built from key codes, as strings of 0 and 1. A
 * press pattern has 30 slots: a fixed start 1010, an eight-slot field, and 18 more. The release
 * pattern of the same key differs from it just in the field. ExpandPatternTo40 then stretches
 * either one to the 40 slots that EncodeSampledPattern turns into bytes. Most tests walk the codes
 * 1 to 100, and codes outside that range must give empty patterns.
 */
#include "keyboard/fm77av_key.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "irlink/transmit_encoding.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

// The two BREAK patterns differ in slots 4 to 11 alone: 10101010 when pressed, 01001010 when
// released.
const std::string kBreakPress = "101010101010101001001010110101";
const std::string kBreakRelease = "101001001010101001001010110101";

// Takes slots 4 to 11. A pattern shorter than four slots makes substr throw, so callers assert the
// length first.
std::string Field(const std::string& pattern) {
    return pattern.substr(4, 8);
}

TEST(Fm77avKeyNames, RowsInCodeOrderWithEndRow) {
    for (Fm77avKey code = 0; code < kFm77avKeyCount; ++code) {
        EXPECT_EQ(kFm77avKeyNames[code].code, code);
        // Must stop the test on a null name, since the set below builds a std::string from each
        // name and that is undefined for null.
        ASSERT_NE(kFm77avKeyNames[code].name, nullptr) << "code " << code;
        EXPECT_STREQ(Fm77avKeyNameOf(code), kFm77avKeyNames[code].name);
    }
    // The table holds one row more than the key count. Its code 0 is also that of the first row,
    // so only the null name marks the end.
    EXPECT_EQ(kFm77avKeyNames[kFm77avKeyCount].code, 0);
    EXPECT_EQ(kFm77avKeyNames[kFm77avKeyCount].name, nullptr);

    std::set<std::string> names;
    for (Fm77avKey code = 0; code < kFm77avKeyCount; ++code) names.insert(kFm77avKeyNames[code].name);
    // Codes 0 to 100 make 101 rows, so a name used twice would leave the set smaller.
    EXPECT_EQ(names.size(), 101u);
}

TEST(Fm77avKeyNames, NamesMatchTheKeyConstants) {
    struct Case {
        Fm77avKey code;
        const char* name;
    };
    const Case cases[] = {
        {fmkey::NONE, "NULL"},
        {fmkey::BREAK, "BREAK"},
        {fmkey::PF10, "PF10"},
        {fmkey::DOWN, "DOWN"},
        {fmkey::K0, "0"},
        {fmkey::K9, "9"},
        {fmkey::TAB, "TAB"},
        {fmkey::LEFT_SQUARE_BRACKET, "LEFT_SQUARE_BRACKET"},
        {fmkey::CTRL, "CTRL"},
        {fmkey::A, "A"},
        {fmkey::RIGHT_SQUARE_BRACKET, "RIGHT_SQUARE_BRACKET"},
        {fmkey::LEFT_SHIFT, "LEFT_SHIFT"},
        {fmkey::Z, "Z"},
        {fmkey::M, "M"},
        {fmkey::DOUBLE_QUOTE, "DOUBLE_QUOTE"},
        {fmkey::GRAPH, "GRAPH"},
        {fmkey::RIGHT_SPACE, "RIGHT_SPACE"},
        {fmkey::KANA, "KANA"},
        {fmkey::NUM_STAR, "NUM_STAR"},
        {fmkey::NUM_DOT, "NUM_DOT"},
        {fmkey::NUM_0, "NUM_0"},
        {fmkey::NUM_9, "NUM_9"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Fm77avKeyNameOf(c.code), c.name) << "code " << c.code;
    // -1 and 101 are the nearest codes outside the table. The answer is an empty string, not null,
    // so callers can print it.
    for (Fm77avKey code : {-1, 101, INT_MIN, INT_MAX}) EXPECT_STREQ(Fm77avKeyNameOf(code), "") << code;
}

// Which of the four field values each code's press pattern carries.
const char* ExpectedPressField(Fm77avKey code) {
    // Both ends count. The ranges below do not overlap, so their order does not matter; a code in
    // none of them, such as 100, gets the last value.
    auto in = [code](Fm77avKey lo, Fm77avKey hi) { return code >= lo && code <= hi; };
    if (in(1, 4) || in(12, 21) || code == 51 || code == 64 || in(76, 80) || code == 82 || in(88, 94) ||
        code == 97) {
        return "10101010";
    }
    if (in(5, 11)) return "10101001";
    if (in(22, 50) || code == 52 || code == 53) return "10110110";
    return "10110101";
}

TEST(PressPattern, EveryKeyHasADistinctThirtySlotPattern) {
    std::set<std::string> seen;
    for (Fm77avKey code = 1; code <= 100; ++code) {
        const std::string p = PressPattern(code);
        // An assertion, because an empty pattern would make the substr calls below throw.
        ASSERT_EQ(p.size(), 30u) << "code " << code;
        EXPECT_EQ(p.find_first_not_of("01"), std::string::npos) << "code " << code;
        EXPECT_EQ(p.substr(0, 4), "1010") << "code " << code;
        EXPECT_EQ(Field(p), ExpectedPressField(code)) << "code " << code;
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(PressPattern(fmkey::BREAK), kBreakPress);
    EXPECT_EQ(PressPattern(fmkey::NUM_9), "101010110101001001001010110101");
}

TEST(ReleasePattern, RewritesOnlyTheField) {
    EXPECT_EQ(ReleasePattern(fmkey::BREAK), kBreakRelease);
    struct Rewrite {
        const char* press;
        const char* release;
    };
    // In each pair the first three slots turn from 101 to 010 and the other five stay, so 10110110
    // becomes 01010110.
    const Rewrite rewrites[] = {
        {"10101010", "01001010"},
        {"10101001", "01001001"},
        {"10110110", "01010110"},
        {"10110101", "01010101"},
    };
    std::set<std::string> seen;
    for (Fm77avKey code = 1; code <= 100; ++code) {
        const std::string press = PressPattern(code);
        const std::string release = ReleasePattern(code);
        ASSERT_EQ(release.size(), 30u) << "code " << code;
        EXPECT_EQ(release.substr(0, 4), "1010") << "code " << code;
        EXPECT_EQ(release.substr(12), press.substr(12)) << "code " << code;
        // Without this flag a press field that matches no row would pass with its release field
        // unchecked.
        bool rewritten = false;
        for (const Rewrite& r : rewrites) {
            if (Field(press) == r.press) {
                EXPECT_EQ(Field(release), r.release) << "code " << code;
                rewritten = true;
            }
        }
        EXPECT_TRUE(rewritten) << "code " << code;
        seen.insert(release);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(PatternForEvent, PressReleaseAndCodesWithoutARow) {
    EXPECT_EQ(PatternForEvent({1, fmkey::BREAK}), kBreakPress);
    EXPECT_EQ(PatternForEvent({0, fmkey::BREAK}), kBreakRelease);
    EXPECT_EQ(PatternForEvent({1, fmkey::NUM_9}), PressPattern(100));
    // Code 0 has a name but no pattern, so it belongs with the codes outside the table here.
    for (Fm77avKey code : {0, -1, 101, 1000, INT_MIN, INT_MAX}) {
        EXPECT_EQ(PressPattern(code), "") << code;
        EXPECT_EQ(ReleasePattern(code), "") << code;
        EXPECT_EQ(PatternForEvent({1, code}), "") << code;
        EXPECT_EQ(PatternForEvent({0, code}), "") << code;
    }
}

TEST(ExpandPatternTo40, DoublesTheLastSlotOfEachGroupOfThree) {
    // The groups 101 010 101 and so on become 1011 0100 1011, ten groups of three giving ten of
    // four.
    EXPECT_EQ(ExpandPatternTo40(kBreakPress), "1011010010110100101100110011010011001011");
    for (Fm77avKey code = 1; code <= 100; ++code) {
        for (const std::string& in : {PressPattern(code), ReleasePattern(code)}) {
            const std::string out = ExpandPatternTo40(in);
            // Also guards the substr and index calls below, which reach up to slot 39.
            ASSERT_EQ(out.size(), 40u) << "code " << code;
            for (std::size_t k = 0; k < 10; ++k) {
                EXPECT_EQ(out.substr(4 * k, 3), in.substr(3 * k, 3)) << "code " << code << " group " << k;
                EXPECT_EQ(out[4 * k + 3], in[3 * k + 2]) << "code " << code << " group " << k;
            }
        }
    }
    EXPECT_EQ(ExpandPatternTo40(""), "");
    EXPECT_EQ(ExpandPatternTo40("10"), "100");  // a short last group keeps the rule
}

// The stretched patterns of the table never need the '$' adjustment and
// encode to bursts of the full 40 slots.
TEST(ExpandPatternTo40, StretchedKeyPatternsSampleWithoutDollar) {
    for (Fm77avKey code = 1; code <= 100; ++code) {
        for (const std::string& p : {PressPattern(code), ReleasePattern(code)}) {
            // A new capture for each pattern ties any printed text to the code that caused it.
            CapturedStdout captured;
            const std::vector<std::uint8_t> bytes = EncodeSampledPattern(ExpandPatternTo40(p), false);
            // Pushes out text still in the stdio buffer, so that the capture cannot miss it.
            std::fflush(stdout);
            EXPECT_EQ(captured.Take(), "") << "code " << code;
            for (std::uint8_t b : bytes) EXPECT_NE(b, 0x24) << "code " << code;
            // Keeps the index size - 2 below from wrapping round on a short result.
            ASSERT_GE(bytes.size(), 4u);
            EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
            EXPECT_EQ(bytes.back(), 0xFF);
        }
    }
}

}  // namespace
}  // namespace ombrix
