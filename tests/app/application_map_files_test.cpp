// keys.map and pad.map beside the settings: read at start, again after a
// change, damaged lines named and skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/application.h"
#include "application_test_support.h"
#include "base/user_message.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/temp_folder.h"

namespace ombrix {
namespace {

class MapFiles : public TempFolderTest {
protected:
    void Write(const char* name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        // A new time as well as a new size, whatever the file system's resolution.
        const auto when = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++edits_);
        std::filesystem::last_write_time(dir_ / name, when);
    }
    void Start() {
        ClearUserMessage();
        app = std::make_unique<Application>(host.Services());
        app->FindPortsAndConnect();
        app->BuildPanel();
        app->WatchMapFiles((dir_ / "pad.map").string(), (dir_ / "keys.map").string());
    }
    void Turns(int n, int msApart) {
        for (int i = 0; i < n; ++i) {
            app->ProcessUserInput();
            app->RefreshPanel();
            clock->AdvanceMilliseconds(msApart);
        }
    }
    std::string MessageLine() {
        app->RefreshPanel();
        return ApplicationTestAccess(*app).messageLine();
    }

    int edits_ = 0;
    ScopedManualClock clock{1000};
    FakeHost host;
    std::unique_ptr<Application> app;
};

TEST_F(MapFiles, KeysMapMovesKeysAndFollowsItsChanges) {
    Write("keys.map", "BACKSLASH = RIGHT_SQUARE_BRACKET\nRBRACKET = NONE\n");
    CapturedStdout out;
    Start();
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::BACKSLASH), fmkey::RIGHT_SQUARE_BRACKET);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::RBRACKET), fmkey::NONE);
    EXPECT_NE(MessageLine().find("2 key entries read"), std::string::npos) << MessageLine();

    // Changed: looked at again within about a second, the damaged line named.
    Write("keys.map", "BACKSLASH = YEN\nHENKAN = SPACEBAR\nMUHENKAN = KANA\n");
    Turns(5, 100);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::BACKSLASH), fmkey::RIGHT_SQUARE_BRACKET);
    Turns(10, 100);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::BACKSLASH), fmkey::YEN);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::RBRACKET),
              fmkey::LEFT_SQUARE_BRACKET);  // the default again
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::MUHENKAN), fmkey::KANA);
    const std::string said = out.Take();
    EXPECT_NE(said.find("keys.map: line 2: unknown FM77AV key \"SPACEBAR\" (skipped)"), std::string::npos)
        << said;

    // Removed: the default map.
    std::filesystem::remove(dir_ / "keys.map");
    Turns(12, 100);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::MUHENKAN), fmkey::RIGHT_SPACE);
}

// The panel's key options stay over a changed map.
TEST_F(MapFiles, KeyOptionsStayOverANewMap) {
    Start();
    ApplicationTestAccess(*app).controller().SetZxcSpaces(true);
    ApplicationTestAccess(*app).controller().SetArrowMapping(ArrowMapping::Numpad);
    Write("keys.map", "Q = W\n");
    Turns(12, 100);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::Q), fmkey::W);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::Z), fmkey::LEFT_SPACE);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::UP), fmkey::NUM_8);
}

TEST_F(MapFiles, PadMapOverThePresetAndTooLargeFiles) {
    Write("pad.map", "A = K turbo 20\nQ = W\n");
    CapturedStdout out;
    Start();
    EXPECT_EQ(app->Controller().Pads().Map().Binding(PadControlIndex(PadButton::A)),
              (PadBinding{fmkey::K, 20}));
    const std::string said = out.Take();
    EXPECT_NE(said.find("pad.map: line 2: unknown button \"Q\" (skipped)"), std::string::npos) << said;
    Write("pad.map", std::string(WatchedFile::kMaxBytes + 1, '#'));
    Turns(12, 100);
    EXPECT_EQ(app->Controller().Pads().Map(), PadMap::ForPreset(PadPreset::Numpad));
    EXPECT_NE(MessageLine().find("is too large"), std::string::npos) << MessageLine();
}

}  // namespace
}  // namespace ombrix
