#include "app/settings/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public TempFolderTest {
protected:
    void SetUp() override {
        // The override replaces the base SetUp, so it has to call it, and does so before dir_ is
        // used.
        TempFolderTest::SetUp();
        path_ = (dir_ / "settings").string();
    }
    std::string path_;
};

TEST_F(SettingsFile, SavedSettingsComeBackAndNoTemporaryFileStays) {
    EXPECT_EQ(LoadSettingsFile(path_).settings, Settings{}) << "no file: the defaults";
    Settings s;
    s.port = 4;
    s.autoFire = true;
    s.window = WindowPlace{5, 6, 700, 700};
    std::string reason;
    ASSERT_TRUE(SaveSettingsFile(path_, s, &reason)) << reason;
    const SettingsLoad load = LoadSettingsFile(path_);
    EXPECT_TRUE(load.problems.empty());
    EXPECT_EQ(load.settings, s);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(SettingsFile, ADamagedFileIsKeptAsSettingsBadWithItsGoodValuesRead) {
    // The two problems are the negative width and the garbage line. The escape \x02 ends before
    // the g, which is not a hex digit.
    const std::string damaged = "port = 9\nauto_stop = on\nwindow = 1 2 -5 480\n\x01\x02garbage";
    std::ofstream(path_, std::ios::binary) << damaged;
    std::ofstream(dir_ / "settings.bad", std::ios::binary) << "an older bad file";
    const SettingsLoad load = LoadSettingsFile(path_);
    EXPECT_EQ(load.problems.size(), 2u);
    EXPECT_EQ(load.settings.port, 9);
    EXPECT_TRUE(load.settings.autoStop);
    EXPECT_FALSE(load.settings.window.has_value());
    EXPECT_EQ(load.keptAs, (dir_ / "settings.bad").string());
    EXPECT_EQ(ReadWhole(dir_ / "settings.bad"), damaged);
    // The damaged file was moved, not copied, and it replaced the older settings.bad.
    EXPECT_FALSE(fs::exists(path_));
    // Written again, the good values are there and the damage is gone.
    ASSERT_TRUE(SaveSettingsFile(path_, load.settings, nullptr));
    EXPECT_TRUE(LoadSettingsFile(path_).problems.empty());
    EXPECT_EQ(LoadSettingsFile(path_).settings, load.settings);
}

// A save replaces the file whole with a new one; it never rewrites the old
// one in place (a crash or a full disk mid-save would leave it cut short). A
// second name of the old file still shows the old text, whole.
TEST_F(SettingsFile, ASaveReplacesTheFileAndNeverWritesIntoIt) {
    Settings old;
    old.port = 7;
    ASSERT_TRUE(SaveSettingsFile(path_, old, nullptr));
    const std::string before = ReadWhole(path_);
    const fs::path second = dir_ / "second-name";
    std::error_code error;
    fs::create_hard_link(path_, second, error);
    if (error) GTEST_SKIP() << "no hard links here: " << error.message();
    Settings next;
    next.inputMode = 3;
    ASSERT_TRUE(SaveSettingsFile(path_, next, nullptr));
    EXPECT_EQ(ReadWhole(second), before);
    EXPECT_EQ(LoadSettingsFile(path_).settings, next);
}

TEST_F(SettingsFile, AVanishedFolderIsAReasonNotACrash) {
    std::string reason;
    EXPECT_FALSE(SaveSettingsFile((dir_ / "gone" / "settings").string(), Settings{}, &reason));
    EXPECT_FALSE(reason.empty());
}

// Two instances saving at once: whichever renamed last is the file, whole.
TEST_F(SettingsFile, TwoWritersAtOnceLeaveOneWholeFile) {
    // The two differ in port and in which other fields are set, so a file mixing parts of both
    // equals neither.
    Settings a, b;
    a.port = 3;
    a.window = WindowPlace{1, 1, 640, 634};
    b.port = 30;
    b.inputMode = 2;
    b.arrows = ArrowMapping::Numpad;
    auto writer = [this](const Settings& s) {
        for (int i = 0; i < 300; ++i) SaveSettingsFile(path_, s, nullptr);
    };
    std::thread first(writer, a);
    std::thread second(writer, b);
    std::vector<std::string> damaged;
    for (int i = 0; i < 300; ++i) {
        const std::string text = ReadWhole(path_);
        if (text.empty()) continue;  // not written yet
        const SettingsRead read = ParseSettings(text);
        if (!read.problems.empty() || !(read.settings == a || read.settings == b)) damaged.push_back(text);
    }
    first.join();
    second.join();
    // gtest evaluates the streamed message just on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(damaged.empty()) << damaged.front();
    const Settings last = LoadSettingsFile(path_).settings;
    EXPECT_TRUE(last == a || last == b);
    EXPECT_EQ(Entries(), 1u);
}

}  // namespace
}  // namespace ombrix
