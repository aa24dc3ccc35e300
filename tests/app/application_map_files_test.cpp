// keys.map and pad.map beside the settings: read at start, again after a
// change, damaged lines named and skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/application.h"
#include "app/map_file_save.h"
#include "application_test_support.h"
#include "base/user_message.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/temp_folder.h"

namespace ombrix {
namespace {

// Tests an Application that reads its key map and pad map from files in a temporary folder and
// follows their later changes, while a hand-driven clock sets the pace. Write puts a file on disk,
// Start builds the application and reads what is there, and Turns runs input and refresh steps
// without the controller's sending step. The derived fixture adds learn mode: it feeds key codes
// and a pad state through replaced input services and lets mappings be written to the real files,
// which the tests then read back byte for byte.
class MapFiles : public TempFolderTest {
protected:
    // The temporary stream is closed at the end of its statement, before the time is set; a later
    // close could put the present time back. Binary mode keeps "\n" as one byte, so sizes and
    // read-back text are the same on each platform.
    void Write(const char* name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        // A new time as well as a new size, whatever the file system's resolution.
        const auto when = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++edits_);
        std::filesystem::last_write_time(dir_ / name, when);
    }
    // The files a test wants read at start must be written before this call, since the tests check
    // their entries right after it, without a turn. ClearUserMessage drops what an earlier test
    // left on the message line.
    void Start() {
        ClearUserMessage();
        app = std::make_unique<Application>(host.Services());
        app->FindPortsAndConnect();
        app->BuildPanel();
        app->WatchMapFiles((dir_ / "pad.map").string(), (dir_ / "keys.map").string());
    }
    // The clock moves after each turn, so Turns(12, 100) runs turns at 0, 100, ... 1100 ms from
    // now, enough to pass the one-second look at the files. StepController is not called, so
    // queued key events are not sent from here.
    void Turns(int n, int msApart) {
        for (int i = 0; i < n; ++i) {
            app->ProcessUserInput();
            app->RefreshPanel();
            clock->AdvanceMilliseconds(msApart);
        }
    }
    // Refreshes the panel first, so the label shows a message posted since the last turn.
    std::string MessageLine() {
        app->RefreshPanel();
        return ApplicationTestAccess(*app).messageLine();
    }

    // Seconds added to each file's time; it grows with each Write, so two writes in quick
    // succession still differ.
    int edits_ = 0;
    ScopedManualClock clock{1000};
    FakeHost host;
    // Declared after the clock and the host, so it is destroyed before them.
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
    // The last of these turns is 400 ms after the start, too early for a new look, so the old map
    // must still hold. The next ten reach 1400 ms.
    Turns(5, 100);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::BACKSLASH), fmkey::RIGHT_SQUARE_BRACKET);
    Turns(10, 100);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::BACKSLASH), fmkey::YEN);
    // RBRACKET is absent from the new text: a changed file replaces the whole map and is not
    // merged into the previous one.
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
    // Names neither Z nor UP, so their targets below can come only from the two options set before
    // the file appeared.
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
    // One byte over the limit. The earlier K binding is dropped as well: the map goes back to the
    // plain preset, not to the last good file.
    Write("pad.map", std::string(WatchedFile::kMaxBytes + 1, '#'));
    Turns(12, 100);
    EXPECT_EQ(app->Controller().Pads().Map(), PadMap::ForPreset(PadPreset::Numpad));
    EXPECT_NE(MessageLine().find("is too large"), std::string::npos) << MessageLine();
}

// Learn mode: the window's key codes (kept only while recording, as the
// window's queue keeps them), a pad, and the map files written on disk.
class Learning : public MapFiles {
protected:
    // Used in place of Start, because the services must be filled in before they are moved into
    // the Application. With keepMaps false no map files are watched, and learning a mapping is
    // then refused.
    void StartLearning(bool keepMaps = true) {
        ClearUserMessage();
        AppServices services = host.Services();
        services.input.recordKeyCodes = [this](bool on) {
            recording = on;
            if (!on) codes.clear();
        };
        // Hands out the oldest code and removes it; returns false and leaves *out alone when none
        // is waiting.
        services.input.nextKeyCodes = [this](TavnKeyCodes* out) {
            if (codes.empty()) return false;
            *out = codes.front();
            codes.pop_front();
            return true;
        };
        // An empty `pad` stands for no pad connected, with a poll time of 0.
        services.input.readPads = [this](TavnPadReadout* out) {
            out->pads[0] = pad;
            out->pollMs = pad ? 8 : 0;
        };
        // The real file writer, so the tests can check the bytes on disk.
        services.saveMapEntry = SaveMapFileEntry;
        app = std::make_unique<Application>(std::move(services));
        app->FindPortsAndConnect();
        app->BuildPanel();
        if (keepMaps) app->WatchMapFiles((dir_ / "pad.map").string(), (dir_ / "keys.map").string());
        ApplicationTestAccess(*app).controller().SetInputMode(kModeDirect);
    }
    // A key press as the window gives it: queued, and recorded while asked.
    void Press(HostKey key, int vk, int scan) {
        // Does not mark the key as held; a test that needs that adds it to host.held itself.
        host.keys.push_back(key);
        if (recording) codes.push_back({key, vk, scan});
    }
    // A file that cannot be opened gives an empty string, not a failure.
    std::string Read(const char* name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::size_t Queued() { return ApplicationTestAccess(*app).queue().Events().size(); }

    bool recording = false;
    std::deque<TavnKeyCodes> codes;
    std::optional<PadState> pad;
};

TEST_F(Learning, NamesKeysAndButtonsAndSendsNothing) {
    StartLearning();
    ASSERT_TRUE(app->Do(Request::Switch(RequestKind::LearnKeys, true)).done);
    EXPECT_TRUE(recording);
    const struct {
        HostKey key;
        int vk, scan;
        const char* says;
    } rows[] = {
        {hostkey::HENKAN, 0x1C, 0x79,
         "HENKAN (virtual key 0x1C, scan code 0x79): DIRECT mode gives LEFT_SPACE."},
        {hostkey::KANA, 0x15, 0x70,
         "KANA (virtual key 0x15, scan code 0x70): DIRECT mode gives no FM77AV key."},
        {hostkey::RIGHT, 0x27, 0x14D, "RIGHT (virtual key 0x27, scan code 0x14D): DIRECT mode gives RIGHT."},
        {hostkey::NONE, 0xE2, 0x73, "A key without a host key name (virtual key 0xE2, scan code 0x73)"},
    };
    for (const auto& row : rows) {
        Press(row.key, row.vk, row.scan);
        // Keys stay held from row to row and past the loop, so the later checks cover keys still
        // down when learn mode ends.
        host.held.insert(row.key);
        Turns(1, 10);
        EXPECT_NE(MessageLine().find(row.says), std::string::npos) << MessageLine();
    }
    // The pad is first seen with nothing pressed, so A and Up both go down as changes in one later
    // turn; Up is the one left on the message line.
    pad = PadState{};
    Turns(1, 10);
    pad->Set(PadButton::A, true);
    pad->Set(PadButton::Up, true);
    Turns(1, 10);
    EXPECT_NE(MessageLine().find("Pad UP: gives NUM_8."), std::string::npos) << MessageLine();
    Turns(3, 10);
    EXPECT_EQ(Queued(), 0u) << "held keys and pad buttons are named, not sent";

    // Off: keys still held from learn mode wait to be let go; the pad plays.
    ASSERT_TRUE(app->Do(Request::Switch(RequestKind::LearnKeys, false)).done);
    EXPECT_FALSE(recording);
    Turns(3, 10);
    const std::size_t padKeys = Queued();
    EXPECT_GT(padKeys, 0u);
    // Two turns with nothing held let the wait for release end; HENKAN pressed after that is a
    // fresh press and must queue more events.
    host.held.clear();
    Turns(2, 10);
    host.held.insert(hostkey::HENKAN);
    Turns(2, 10);
    EXPECT_GT(Queued(), padKeys);
}

TEST_F(Learning, MapsTheNextKeyOrButtonIntoTheUsersFiles) {
    // A comment, an unrelated entry, a damaged line and a trailing comment: all must survive when
    // only the value of KANA changes from A to KANA.
    Write("keys.map", "# mine\nQ = W\nBOGUS LINE\nKANA = A   # for now\n");
    Write("pad.map", "A = SPACE turbo 15\n");
    StartLearning();
    ASSERT_TRUE(app->Do(Request::Of(RequestKind::LearnMapping, fmkey::KANA)).done);
    EXPECT_NE(MessageLine().find("Press the key or pad button that is to give KANA."), std::string::npos)
        << MessageLine();
    Press(hostkey::NONE, 0xE2, 0x73);  // no name to write: the next key is taken
    Turns(1, 10);
    Press(hostkey::KANA, 0x15, 0x70);
    Turns(2, 10);
    EXPECT_EQ(Read("keys.map"), "# mine\nQ = W\nBOGUS LINE\nKANA = KANA   # for now\n");
    // Only about 30 ms have passed, so the new target is in use without waiting for the one-second
    // look at the file.
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::KANA), fmkey::KANA);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::Q), fmkey::W);

    ASSERT_TRUE(app->Do(Request::Of(RequestKind::LearnMapping, fmkey::NONE)).done);
    pad = PadState{};
    Turns(1, 10);
    pad->Set(PadButton::A, true);
    Turns(2, 10);
    // Only the key is replaced; the turbo setting of the entry stays.
    EXPECT_EQ(Read("pad.map"), "A = NONE turbo 15\n");
    EXPECT_EQ(app->Controller().Pads().Map().Binding(PadControlIndex(PadButton::A)).key, fmkey::NONE);
    // One press, one mapping: the next press is named again.
    Press(hostkey::Q, 0x51, 0x10);
    Turns(1, 10);
    EXPECT_NE(MessageLine().find("Q (virtual key 0x51, scan code 0x10): DIRECT mode gives W."),
              std::string::npos)
        << MessageLine();
    EXPECT_EQ(Read("keys.map"), "# mine\nQ = W\nBOGUS LINE\nKANA = KANA   # for now\n");
}

// A file that cannot be replaced, or one too large to read back whole, stays
// as it is, and says so; without kept map files nothing is offered.
TEST_F(Learning, AFileThatCannotBeWrittenStaysAsItWas) {
    // 2 + 65536 + 1 = 65539 bytes, just over the limit, and all of it one comment line.
    const std::string large = "# " + std::string(WatchedFile::kMaxBytes, 'x') + "\n";
    Write("keys.map", large);
    CapturedStdout out;
    StartLearning();
    ASSERT_TRUE(app->Do(Request::Of(RequestKind::LearnMapping, fmkey::KANA)).done);
    Press(hostkey::KANA, 0x15, 0x70);
    Turns(1, 10);
    std::string said = out.Take();
    EXPECT_NE(said.find("keys.map is not written (it is larger than 65536 bytes); it stays as it was."),
              std::string::npos)
        << said;
    EXPECT_EQ(Read("keys.map"), large);

    std::filesystem::remove(dir_ / "keys.map");
    // A folder under the file's name is a target that cannot be replaced by a file.
    std::filesystem::create_directory(dir_ / "keys.map");
    out.Begin();
    ASSERT_TRUE(app->Do(Request::Of(RequestKind::LearnMapping, fmkey::KANA)).done);
    Press(hostkey::KANA, 0x15, 0x70);
    Turns(1, 10);
    said = out.Take();
    EXPECT_NE(said.find("keys.map is not written (it is not a plain file)"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "keys.map"));
    // The one entry counted is the keys.map folder itself; a leftover temporary file would make it
    // 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()),
              1)
        << "no file left behind";

    StartLearning(false);
    // Refused at the request itself, before any key is pressed, with a reason the caller can show.
    const RequestOutcome refused = app->Do(Request::Of(RequestKind::LearnMapping, fmkey::KANA));
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.reason, MessageId::LearnBindNotKept);
}

}  // namespace
}  // namespace ombrix
