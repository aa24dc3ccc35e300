/*
 * Checks which FM77AV key a host key gives through HostKeyMap::TargetFor, first on a newly built
 * map and then after its options are set. DefaultByNumber spells the expected defaults as plain
 * numbers, apart from the key constants, so a changed number shows as a difference. The later
 * tests build their own map and call the option setters in sequence; a target of 0 means that the
 * host key types nothing.
 */
#include "keyboard/host_key_map.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace ombrix {
namespace {

// The default map by number: host code -> target code. Every other entry is 0.
std::map<HostKey, Fm77avKey> DefaultByNumber() {
    std::map<HostKey, Fm77avKey> m = {
        {1, 80},  {38, 1},   {49, 79},  {50, 81},  {52, 77},  {55, 36},  {56, 37},  {57, 50},
        {61, 16}, {62, 17},  {63, 15},  {64, 14},  {67, 20},  {68, 21},  {69, 18},  {70, 19},
        {72, 22}, {73, 33},  {74, 34},  {75, 48},  {76, 49},  {77, 35},  {78, 61},  {79, 62},
        {80, 72}, {81, 73},  {82, 74},  {93, 90},  {94, 84},  {95, 83},  {96, 86},  {97, 85},
        {98, 89}, {102, 79}, {103, 81}, {105, 51}, {106, 78}, {107, 64}, {108, 76}, {111, 75},
    };
    for (int i = 0; i < 10; ++i) m[2 + i] = 23 + i;   // digits
    for (int i = 0; i < 10; ++i) m[39 + i] = 2 + i;   // F1..F10 -> PF1..PF10
    for (int i = 0; i < 10; ++i) m[83 + i] = 91 + i;  // TEN0..TEN9 -> NUM_0..NUM_9
    // The target codes do not follow the alphabet, hence a table: i = 0 gives host code 12 the
    // target 52, i = 25 gives 37 the target 65.
    const Fm77avKey letters[26] = {52, 69, 67, 54, 40, 55, 56, 57, 45, 58, 59, 60, 71,
                                   70, 46, 47, 38, 41, 53, 42, 44, 68, 39, 66, 43, 65};
    for (int i = 0; i < 26; ++i) m[12 + i] = letters[i];
    return m;
}

TEST(HostKeyMap, DefaultContents) {
    const std::map<HostKey, Fm77avKey> expected = DefaultByNumber();
    HostKeyMap map;
    for (HostKey key = 0; key < kHostKeyCount; ++key) {
        const auto it = expected.find(key);
        EXPECT_EQ(map.TargetFor(key), it == expected.end() ? 0 : it->second) << HostKeyNameOf(key);
    }
    EXPECT_EQ(map.TargetFor(hostkey::ESC), fmkey::BREAK);
    EXPECT_EQ(map.TargetFor(hostkey::TILDA), fmkey::ESC);
    EXPECT_EQ(map.TargetFor(hostkey::SHIFT), 0);
    EXPECT_EQ(map.TargetFor(hostkey::CTRL), 0);
}

TEST(HostKeyMap, OutOfRangeHasNoTarget) {
    HostKeyMap map;
    // 111 is the highest code in the default map, so 112 asks just past it; the negative codes
    // need a lower bound too.
    for (HostKey key : {-1, 112, 1000, INT_MIN, INT_MAX}) EXPECT_EQ(map.TargetFor(key), 0) << key;
}

TEST(HostKeyMap, ZxcSpacesOnAndOff) {
    HostKeyMap map;
    map.SetZxcSpaces(true);
    EXPECT_EQ(map.TargetFor(hostkey::Z), fmkey::LEFT_SPACE);
    EXPECT_EQ(map.TargetFor(hostkey::X), fmkey::MID_SPACE);
    EXPECT_EQ(map.TargetFor(hostkey::C), fmkey::RIGHT_SPACE);
    EXPECT_EQ(map.TargetFor(hostkey::V), fmkey::V);
    map.SetZxcSpaces(false);
    EXPECT_EQ(map.TargetFor(hostkey::Z), fmkey::Z);
    EXPECT_EQ(map.TargetFor(hostkey::X), fmkey::X);
    EXPECT_EQ(map.TargetFor(hostkey::C), fmkey::C);
}

TEST(HostKeyMap, ArrowOptions) {
    struct Case {
        const char* button;
        void (HostKeyMap::*apply)();
        Fm77avKey up, down, left, right;
    };
    // The numbers follow from DefaultByNumber: TEN0 gives 91, so the pad's 8, 2, 4 and 6 are 99,
    // 93, 95 and 97.
    const Case cases[] = {
        {"2468", &HostKeyMap::SetArrowsToNumpad, 99, 93, 95, 97},
        {"12346789", &HostKeyMap::ClearArrows, 0, 0, 0, 0},
        {"ARROW", &HostKeyMap::SetArrowsToCursor, 20, 21, 18, 19},
    };
    // One map goes through the cases in order, so the cursor option has to bring back arrows that
    // ClearArrows emptied.
    HostKeyMap map;
    map.SetZxcSpaces(true);
    for (const Case& c : cases) {
        (map.*c.apply)();
        EXPECT_EQ(map.TargetFor(hostkey::UP), c.up) << c.button;
        EXPECT_EQ(map.TargetFor(hostkey::DOWN), c.down) << c.button;
        EXPECT_EQ(map.TargetFor(hostkey::LEFT), c.left) << c.button;
        EXPECT_EQ(map.TargetFor(hostkey::RIGHT), c.right) << c.button;
        EXPECT_EQ(map.TargetFor(hostkey::TEN8), fmkey::NUM_8) << c.button;    // the pad itself is untouched
        EXPECT_EQ(map.TargetFor(hostkey::Z), fmkey::LEFT_SPACE) << c.button;  // other options survive
    }
    // SetDefault drops the Z, X, C option as well.
    map.SetDefault();
    EXPECT_EQ(map.TargetFor(hostkey::Z), fmkey::Z);
}

}  // namespace
}  // namespace ombrix
