#include "keyboard/key_map_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller_test_support.h"

namespace ombrix {
namespace {

// The problems as the log says them.
std::vector<std::string> English(const std::vector<Message>& problems) {
    std::vector<std::string> texts;
    for (const Message& problem : problems) texts.push_back(problem.Text(Language::English));
    return texts;
}

TEST(KeyMapFile, EntriesAndDamagedLines) {
    const KeyMapRead read = ParseKeyMap(
        "# mine\n"
        "backslash = YEN\r\n"
        "F11 = none   # no left space\n"
        "Q\n"
        "ALTGR = A\n"
        "A = ALPHA\n"
        "B =\n"
        "muhenkan = space\n");
    const std::vector<std::string> problems = {
        "line 4: no \"=\" (write HOSTKEY = FM77AV_KEY)",
        "line 5: unknown host key \"ALTGR\"",
        "line 6: unknown FM77AV key \"ALPHA\"",
        "line 7: no FM77AV key after \"=\"",
    };
    EXPECT_EQ(English(read.problems), problems);
    ASSERT_EQ(read.problems.size(), 4u);
    EXPECT_EQ(read.problems[0].Text(Language::Japanese),
              "4 行目: 「=」がありません（HOSTKEY = FM77AV_KEY と書きます）");
    EXPECT_EQ(read.problems[1].Text(Language::Japanese), "5 行目: 「ALTGR」というホストキーはありません");
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_EQ(read.entries[0].host, hostkey::BACKSLASH);
    EXPECT_EQ(read.entries[0].target, fmkey::YEN);
    EXPECT_EQ(read.entries[1].host, hostkey::F11);
    EXPECT_EQ(read.entries[1].target, fmkey::NONE);
    EXPECT_EQ(read.entries[2].host, hostkey::MUHENKAN);
    EXPECT_EQ(read.entries[2].target, fmkey::MID_SPACE);
}

// The user's entries hold under the panel's options: giving Z, X, C or the
// arrows back gives the user's keys, and a map set again replaces the last.
TEST(KeyMapFile, UserEntriesOutliveThePanelOptions) {
    HostKeyMap map;
    const HostKeyMap::Entry entries[] = {
        {hostkey::Z, fmkey::NONE}, {hostkey::UP, fmkey::NUM_8}, {hostkey::KANA, fmkey::KANA}};
    map.SetUserEntries(entries);
    EXPECT_EQ(map.TargetFor(hostkey::Z), fmkey::NONE);
    EXPECT_EQ(map.TargetFor(hostkey::KANA), fmkey::KANA);
    map.SetZxcSpaces(true);
    EXPECT_EQ(map.TargetFor(hostkey::Z), fmkey::LEFT_SPACE);
    map.SetZxcSpaces(false);
    EXPECT_EQ(map.TargetFor(hostkey::Z), fmkey::NONE);
    EXPECT_EQ(map.TargetFor(hostkey::X), fmkey::X);
    map.ClearArrows();
    map.SetArrowsToCursor();
    EXPECT_EQ(map.TargetFor(hostkey::UP), fmkey::NUM_8);
    EXPECT_EQ(map.TargetFor(hostkey::DOWN), fmkey::DOWN);
    map.SetUserEntries({});
    EXPECT_EQ(map.TargetFor(hostkey::Z), fmkey::Z);
    EXPECT_EQ(map.TargetFor(hostkey::KANA), fmkey::NONE);
}

// A key held in DIRECT mode while the map changes goes up as its old key
// and, still held, down as its new one.
TEST(KeyMapFile, AHeldKeyFollowsAMapChange) {
    ScopedManualClock clock{1000};
    testing::TestController c;
    c.SetInputMode(kModeDirect);
    c.Hold(hostkey::BACKSLASH);
    c.ProcessHeldKeys();
    EXPECT_EQ(c.Drain(), std::vector<KeyEvent>{testing::Down(fmkey::YEN)});
    const HostKeyMap::Entry entries[] = {{hostkey::BACKSLASH, fmkey::RIGHT_SQUARE_BRACKET}};
    c.KeyMap().SetUserEntries(entries);
    c.ProcessHeldKeys();
    EXPECT_EQ(c.Drain(),
              (std::vector<KeyEvent>{testing::Up(fmkey::YEN), testing::Down(fmkey::RIGHT_SQUARE_BRACKET)}));
}

// Learn mode writes one entry; the user's other lines, damaged ones among
// them, stay byte for byte.
TEST(KeyMapFile, AnEntryWrittenKeepsEveryOtherLine) {
    const struct {
        const char* text;
        const char* name;
        const char* value;
        const char* want;
    } rows[] = {
        {"", "KANA", "KANA", "KANA = KANA\n"},
        {"# mine\nQ = W", "henkan", "NONE", "# mine\nQ = W\nhenkan = NONE\n"},
        {"Q = W\r\nBOGUS\r\n", "F12", "CLS", "Q = W\r\nBOGUS\r\nF12 = CLS\r\n"},
        // The last line naming it decides what is read: that one changes.
        {"kana = A\nX = Y\nKANA=B   # mine\n", "KANA", "KANA", "kana = A\nX = Y\nKANA=KANA   # mine\n"},
        {"A = SPACE turbo 15\nB = RETURN\n", "A", "Z", "A = Z turbo 15\nB = RETURN\n"},
        {"A =\nA = ALPHA\n", "A", "Z", "A =\nA = Z\n"},
        {"B = ALPHA\nA =\n", "A", "Z", "B = ALPHA\nA = Z\n"},
        {"# A = X\nQ = W\n", "A", "Z", "# A = X\nQ = W\nA = Z\n"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(WithMapEntry(row.text, row.name, row.value), row.want) << row.text;
    }
}

}  // namespace
}  // namespace ombrix
