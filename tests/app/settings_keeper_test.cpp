#include "app/settings/settings_keeper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/settings/settings_file.h"
#include "base/user_message.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/temp_folder.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

constexpr char kDamaged[] = "input_mode = direct\nauto_stop = maybe\n";

class Keeper : public TempFolderTest {
protected:
    std::string Path() const { return (dir_ / "settings").string(); }
    void WriteDamaged() { std::ofstream(Path(), std::ios::binary) << kDamaged; }
    std::size_t CountOf(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

// settings.bad cannot be replaced (here a folder of that name): the damaged
// file goes to a free name, which the message names, and saving goes on.
TEST_F(Keeper, ADamagedFileGoesToAFreeNameWhenSettingsBadIsTaken) {
    WriteDamaged();
    fs::create_directory(dir_ / "settings.bad");
    ClearUserMessage();
    CapturedStdout console;
    SettingsKeeper keeper(Path(), dir_.string());
    const Settings kept = keeper.Load();
    EXPECT_EQ(kept.inputMode, 2) << "its good values are used";
    const std::string other = (dir_ / "settings.bad.1").string();
    EXPECT_EQ(ReadWhole(other), kDamaged);
    EXPECT_NE(LatestUserMessage().text.find("kept as " + other), std::string::npos)
        << LatestUserMessage().text;
    EXPECT_TRUE(keeper.Saves());
    keeper.Save(kept);
    EXPECT_TRUE(LoadSettingsFile(Path()).problems.empty());
    EXPECT_EQ(ReadWhole(other), kDamaged);
}

// No name to keep it under: the damaged file stays as it is, the message says
// so, and no save of the run replaces it.
TEST_F(Keeper, ADamagedFileThatCannotBeSetAsideIsNeverReplaced) {
    WriteDamaged();
    fs::create_directory(dir_ / "settings.bad");
    for (int n = 1; n <= 9; ++n) fs::create_directory(dir_ / ("settings.bad." + std::to_string(n)));
    ClearUserMessage();
    CapturedStdout console;
    SettingsKeeper keeper(Path(), dir_.string());
    Settings kept = keeper.Load();
    EXPECT_FALSE(keeper.Saves());
    EXPECT_NE(LatestUserMessage().text.find("could not be set aside"), std::string::npos)
        << LatestUserMessage().text;
    kept.window = WindowPlace{1, 2, 640, 658};  // the window's place at exit
    keeper.Save(kept);
    EXPECT_EQ(ReadWhole(Path()), kDamaged);
}

// Without a file nothing is read and nothing is written.
TEST_F(Keeper, WithoutAFileNothingIsReadOrWritten) {
    std::ofstream(Path(), std::ios::binary) << "input_mode = rkana\n";
    SettingsKeeper keeper("", dir_.string());
    EXPECT_EQ(keeper.Load(), Settings{});
    EXPECT_FALSE(keeper.Saves());
    keeper.Save(Settings{});
    EXPECT_EQ(ReadWhole(Path()), "input_mode = rkana\n");
    EXPECT_EQ(Entries(), 1u);
}

// A folder that cannot be made: said once, not at every change; once a save
// worked, a new failure is said again.
TEST_F(Keeper, AFailureToSaveIsSaidOnce) {
    std::ofstream(dir_ / "file") << "x";
    const fs::path folder = dir_ / "file" / "sub";
    SettingsKeeper keeper((folder / "settings").string(), folder.string());
    ClearUserMessage();
    CapturedStdout console;
    Settings s;
    for (int i = 0; i < 3; ++i) {
        s.autoFire = i % 2 == 0;
        keeper.Save(s);
    }
    const std::string said = console.Take();
    EXPECT_EQ(CountOf(said, "Cannot save the settings"), 1u) << said;
    EXPECT_EQ(LatestUserMessage().serial, 1u);
}

}  // namespace
}  // namespace ombrix
