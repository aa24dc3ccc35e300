/*
 * Checks the text form of the settings: FormatSettings turns a Settings into text, and
 * ParseSettings turns text into a SettingsRead, which carries the settings together with a list of
 * problems. One test sends values through both and compares what comes back; the others feed
 * hand-written or damaged text to the parser alone. No file is read or written, and the tests
 * share no state.
 */
#include "app/settings/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrix {
namespace {

Settings Everything() {
    Settings s;
    s.port = 7;
    s.inputMode = 3;
    s.autoStop = true;
    s.autoFire = true;
    s.zxcSpaces = true;
    s.arrows = ArrowMapping::Diagonal;
    s.padPreset = PadPreset::None;
    // The x may be negative, while a negative width is refused (see "negative width" below).
    s.window = WindowPlace{-1200, 40, 700, 640};
    s.lastFolder = "/home/u/BASIC #2/\xE3\x83\x97\xE3\x83\xAD";  // a '#' and UTF-8 kept whole
    s.language = Language::Japanese;
    // Zero is a wait of its own, not "unset": the default is 500, so dropping it would fail the
    // comparison.
    s.lineWaitMs = 0;
    s.charWaitMs = 10000;
    // In the text the file comes last, after the three numbers, so its path can hold spaces and a
    // '#'.
    s.resume = ResumePoint{"/home/u/BASIC #2/Tiny Galaxy.bas", 120, 18432, -13349876543210987};
    return s;
}

TEST(Settings, RoundTripOfEveryValue) {
    // The defaults go round too: an absent window or resume must come back absent, without a
    // problem.
    for (const Settings& s : {Settings{}, Everything()}) {
        const SettingsRead read = ParseSettings(FormatSettings(s));
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(read.problems.empty()) << read.problems.front().Text(Language::English);
        EXPECT_EQ(read.settings, s) << FormatSettings(s);
    }
    // Each mode and arrow mapping by its name.
    for (std::int32_t mode : {1, 2, 3}) {
        Settings s;
        s.inputMode = mode;
        EXPECT_EQ(ParseSettings(FormatSettings(s)).settings.inputMode, mode);
    }
    for (ArrowMapping arrows : {ArrowMapping::Cursor, ArrowMapping::Numpad, ArrowMapping::Diagonal}) {
        Settings s;
        s.arrows = arrows;
        EXPECT_EQ(ParseSettings(FormatSettings(s)).settings.arrows, arrows);
    }
    for (Language language : {Language::English, Language::Japanese}) {
        Settings s;
        s.language = language;
        EXPECT_EQ(ParseSettings(FormatSettings(s)).settings.language, language);
    }
}

TEST(Settings, HandWrittenFilesWithCommentsSpacesAndCrLf) {
    const SettingsRead read = ParseSettings(
        "# mine\r\n\r\n  port=12  \r\ninput_mode =direct\r\n\tauto_fire = yes # on, really\r\n"
        "window = 10  20 640 634  # x y w h\r\narrows = numpad#\r\nport = 3\r\n");
    Settings want;
    want.port = 3;  // the last of a repeated key
    want.inputMode = 2;
    want.arrows = ArrowMapping::Numpad;
    want.window = WindowPlace{10, 20, 640, 634};
    // Stops the test here if the count is wrong, as the next check indexes the list.
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].Text(Language::English), "line 5: bad value \"yes\" for auto_fire");
    EXPECT_EQ(read.settings, want);
}

// A damaged file: the good values stay, each bad key takes its default, and
// the problems say where.
TEST(Settings, DamagedFilesKeepTheirGoodValues) {
    const std::string good = "port = 5\ninput_mode = rkana\n";
    // A false goodKept only skips the port and mode checks; it does not demand that the values are
    // lost. The binary garbage needs its length of 8 because it starts with a NUL, and its newline
    // makes two bad lines. The ten megabytes of '#' would be a plain comment if short, so their
    // one problem comes from the size.
    const struct {
        const char* what;
        std::string text;
        std::size_t problems;
        bool goodKept;
    } cases[] = {
        {"empty", "", 0, false},
        {"truncated mid-line", good + "auto_st", 1, true},
        {"truncated in a value", good + "window = 10 20 64", 1, true},
        {"binary garbage", good + std::string("\x00\xff\x13=\x80\n\x01\x02", 8), 2, true},
        {"port out of range", good + "port = 99\n", 1, true},
        {"negative width", good + "window = 0 0 -5 480\n", 1, true},
        {"huge place", good + "window = 99999999999 0 640 480\n", 1, true},
        {"unknown key", good + "colour = red\n", 1, true},
        {"bad switch", good + "zxc_spaces = yes\n", 1, true},
        {"bad language", good + "language = japanese\n", 1, true},
        {"bad pad preset", good + "pad_preset = joystick\n", 1, true},
        {"bad mode", good + "input_mode = TRANSLATION\n", 1, false},
        {"ten megabytes", std::string(10 << 20, '#'), 1, false},
        {"line wait too long", good + "line_wait = 60001\n", 1, true},
        {"resume from line 0", good + "resume = 0 10 10 /a.bas\n", 1, true},
        {"resume without a file", good + "resume = 3 10 10\n", 1, true},
        {"resume with a word for a size", good + "resume = 3 big 10 /a.bas\n", 1, true},
        {"resume cut short", good + "resume = 3\n", 1, true},
    };
    for (const auto& c : cases) {
        const SettingsRead read = ParseSettings(c.text);
        EXPECT_EQ(read.problems.size(), c.problems)
            << c.what << ": " << (read.problems.empty() ? "" : read.problems[0].Text(Language::English));
        if (c.goodKept) {
            EXPECT_EQ(read.settings.port, 5) << c.what;
            EXPECT_EQ(read.settings.inputMode, 3) << c.what;
        }
        // What is not given keeps its default.
        EXPECT_FALSE(read.settings.autoStop) << c.what;
        // A place is taken whole or not at all: "10 20 64" leaves no window.
        EXPECT_FALSE(read.settings.window.has_value()) << c.what;
        EXPECT_FALSE(read.settings.resume.has_value()) << c.what << ": a damaged entry is dropped";
        EXPECT_EQ(read.settings.lineWaitMs, 500u) << c.what;
    }
    // A bad value after a good one keeps the good one, the folder's too.
    const SettingsRead twice = ParseSettings(
        "port = 5\nport = 99\nlast_folder = /home/me/basic\nlast_folder =\narrows = numpad\narrows = up\n");
    // One problem each for port = 99, the empty last_folder and arrows = up.
    EXPECT_EQ(twice.problems.size(), 3u);
    EXPECT_EQ(twice.settings.port, 5);
    EXPECT_EQ(twice.settings.lastFolder, "/home/me/basic");
    EXPECT_EQ(twice.settings.arrows, ArrowMapping::Numpad);
    EXPECT_EQ(ParseSettings("port = 99\n").problems[0].Text(Language::English),
              "line 1: bad value \"99\" for port");
    EXPECT_EQ(ParseSettings("\n\nno equals\n").problems[0].Text(Language::English),
              "line 3: no \"=\" in \"no equals\"");
    EXPECT_EQ(ParseSettings("\n\nno equals\n").problems[0].Text(Language::Japanese),
              "3 行目: 「no equals」に「=」がありません");
}

}  // namespace
}  // namespace ombrix
