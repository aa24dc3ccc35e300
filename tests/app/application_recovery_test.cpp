// Exits and recoveries judged by what the device model receives: every press
// it gets is followed by its release, the console counts exactly the queued
// events that never go out, and the close comes last; a transmitter that
// hangs is tried again at the retry's pace.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "base/clock.h"
#include "irdevice/in_process_transmitter.h"
#include "tests/app/application_test_support.h"
#include "tests/support/captured_stdout.h"
#include "window/host_key.h"

namespace ombrix {
namespace {

class Recovery : public ::testing::Test {
protected:
    void Start(const irsim::SimOptions& options) {
        NewDevice(options);
        StartApp(true);
    }
    // The device the next connection opens; the one before stays for the
    // port that may still hold it.
    void NewDevice(const irsim::SimOptions& options) {
        if (device) before.push_back(std::move(device));
        device = std::make_unique<irsim::InProcessTransmitter>(options);
        device->onKey = [this](const std::string& line) { keys.push_back(line); };
        device->onViolation = [this](const std::string& text) { violations += text + "\n"; };
    }
    // With the device model as the one port, or with no port at all.
    void StartApp(bool withDevice) {
        host.keyEventModifiers = true;
        AppServices services = host.Services();
        if (withDevice) {
            host.portsFound = {1};
            services.startDemo = [this] { return OwnPort{1, [this] { return device->OpenDevice(); }}; };
        }
        app = std::make_unique<Application>(services);
        app->UseDemo();
        app->FindPortsAndConnect();
        app->BuildPanel();
    }
    void Turn() {
        app->ProcessUserInput();
        app->StepController();
        app->RefreshPanel();
        clock->AdvanceMilliseconds(1);
    }
    void Turns(int ms) {
        for (int i = 0; i < ms && !app->IsQuitRequested(); ++i) Turn();
    }
    // One character a turn, all read before the test goes on.
    void Type(const std::string& text) {
        for (char c : text) host.chars.push_back(c);
        Turns(static_cast<int>(text.size()));
    }
    void ShiftEsc() {
        host.keys.push_back(hostkey::ESC);
        host.modifiers.push_back(kTavnKeyShift);
    }
    // Runs until the program leaves; what the console said from the start.
    std::string Leave() {
        ShiftEsc();
        Turns(10000);
        EXPECT_TRUE(app->IsQuitRequested());
        return console.Take();
    }
    // The count of the "Leaving" line; 0 without one.
    static int GivenUp(const std::string& out) {
        const std::size_t at = out.find("Leaving: ");
        return at == std::string::npos ? 0 : std::stoi(out.substr(at + 9));
    }
    // The device's lines: each press has its release, and nothing is held.
    void ExpectNothingHeld() const {
        std::vector<std::string> held;
        for (const std::string& line : keys) {
            if (line.rfind("press ", 0) == 0) {
                held.push_back(line.substr(6));
            } else {
                std::erase(held, line.substr(8));
            }
        }
        EXPECT_TRUE(held.empty()) << "held: " << (held.empty() ? "" : held.front());
    }
    void TearDown() override {
        app.reset();
        device.reset();
        before.clear();
    }

    ScopedManualClock clock{1000 * kTicksPerMillisecond};
    CapturedStdout console;
    FakeHost host;
    std::unique_ptr<Application> app;
    std::unique_ptr<irsim::InProcessTransmitter> device;
    std::vector<std::unique_ptr<irsim::InProcessTransmitter>> before;
    std::vector<std::string> keys;
    std::string violations;
};

irsim::SimOptions LateC(std::int64_t ms) {
    irsim::SimOptions options;
    options.replyDelayMs = ms;
    options.slowStage = irsim::Stage::Frames;
    return options;
}

// "abc" is six events. With every "C" late, an exit at any moment sends a
// prefix of them, the release of every press it sent, then the close; the
// line counts the rest.
TEST_F(Recovery, BehindLateCsEveryPressSentGetsItsReleaseAndTheLineCountsTheRest) {
    for (const std::int64_t lateMs : {600, 900}) {
        for (const int exitAfterMs : {2, 30, 600, 905, 950, 1850}) {
            SCOPED_TRACE(::testing::Message() << "C " << lateMs << " ms late, exit after " << exitAfterMs);
            keys.clear();
            Start(LateC(lateMs));
            Turns(5000);
            ASSERT_EQ(app->Controller().GetLinkState(), Ready);
            console.Take();
            console.Begin();
            Type("abc");
            Turns(exitAfterMs);
            const std::string out = Leave();
            EXPECT_EQ(app->Controller().GetLinkState(), Closed) << out;
            ExpectNothingHeld();
            const std::vector<std::string> typed = {"press A",   "release A", "press B",
                                                    "release B", "press C",   "release C"};
            ASSERT_LE(keys.size(), typed.size());
            EXPECT_EQ(keys, std::vector<std::string>(typed.begin(), typed.begin() + keys.size()));
            EXPECT_EQ(static_cast<int>(keys.size()) + GivenUp(out), 6) << out;
            EXPECT_EQ(violations, "");
            TearDown();
        }
    }
}

// An exit while the release of A waits for a "C" that does not come (nor
// during the close), or waits loaded behind a press whose "C" is lost: the
// release goes out (again, as the failure path sends it) through the
// working mode entered anew after the close, whose wake-up makes the device
// forget the code; then the close. A device that hung gets nothing more,
// and the console says that the FM77AV may still hold the key.
TEST_F(Recovery, AReleaseWhoseCDoesNotComeIsSentAgainBeforeTheClose) {
    struct Case {
        const char* what;
        irsim::SimOptions options;
        std::size_t sentBeforeExit;
        std::vector<std::string> keys;
        bool confirmed;  // the close
        bool releaseOwed;
    };
    irsim::SimOptions lost;
    lost.completionLostAt = 2;
    irsim::SimOptions pressLost;  // its release waits loaded behind it
    pressLost.completionLostAt = 1;
    irsim::SimOptions hangs;
    hangs.muteAfterFrames = 1;  // from the release on
    const std::vector<Case> cases = {
        {"the C of the release lost", lost, 2, {"press A", "release A", "release A"}, true, false},
        {"the C of the press lost", pressLost, 1, {"press A", "release A"}, true, false},
        {"the device hangs at the release", hangs, 2, {"press A", "release A"}, false, true},
        // The release's "C" past its limit, but before the close's "OK".
        {"every C 1.5 s late", LateC(1500), 1, {"press A", "release A"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys.clear();
        violations.clear();
        Start(c.options);
        Turns(5000);
        ASSERT_EQ(app->Controller().GetLinkState(), Ready);
        console.Take();
        console.Begin();
        Type("a");
        Turns(100);
        ASSERT_EQ(keys.size(), c.sentBeforeExit);
        const std::string out = Leave();
        EXPECT_EQ(keys, c.keys) << out;
        EXPECT_EQ(out.find("Leaving: ") != std::string::npos, c.releaseOwed) << out;
        if (c.releaseOwed) {
            EXPECT_NE(out.find("Leaving: the release of 1 key was not sent or not confirmed; the FM77AV may "
                               "still hold it.\n"),
                      std::string::npos)
                << out;
        }
        EXPECT_EQ(out.find("did not confirm the close") == std::string::npos, c.confirmed) << out;
        EXPECT_EQ(violations, "");
        TearDown();
    }
}

// Without a link the keys typed are given up, and said to be.
TEST_F(Recovery, WithoutALinkTheQueuedKeysAreCounted) {
    StartApp(false);
    Turns(10);
    ASSERT_EQ(app->Controller().GetLinkState(), DeviceIoError);
    Type("hello world");
    Turns(20);
    const std::string out = Leave();
    EXPECT_NE(out.find("Leaving: 22 queued key events are not sent.\n"), std::string::npos) << out;
    EXPECT_LE(app->NextDeadline(), ClockNow()) << "the loop sleeps before it ends";
}

// A backlog drains while the exit comes: what the device got and what the
// line counts add up to what was typed, whenever the exit comes.
TEST_F(Recovery, WhileABacklogDrainsTheCountIsExact) {
    for (const int exitAfterMs : {11, 300, 777}) {
        SCOPED_TRACE(exitAfterMs);
        keys.clear();
        Start(LateC(0));
        Turns(5000);
        ASSERT_EQ(app->Controller().GetLinkState(), Ready);
        console.Take();
        console.Begin();
        Type("The Quick brown fox");  // 19 strokes, two with Shift: 42 events
        Turns(exitAfterMs);
        const std::string out = Leave();
        ExpectNothingHeld();
        EXPECT_EQ(static_cast<int>(keys.size()) + GivenUp(out), 42) << out;
        TearDown();
    }
}

// A transmitter that hangs, is tried again, answers, and hangs again: the
// second hang is told as the first was and tried again after the first gap,
// and while it answers no retry time is left in the loop's deadline.
TEST_F(Recovery, ARetryEndsOnceTheTransmitterIsReadyAgain) {
    // The first device hangs at the press of "a"; the second takes its owed
    // release, then hangs at the next press; the third answers.
    irsim::SimOptions hangs;
    hangs.muteAfterFrames = 1;
    Start(hangs);
    Turns(5000);
    ASSERT_EQ(app->Controller().GetLinkState(), Ready);
    for (int hang = 0; hang < 2; ++hang) {
        SCOPED_TRACE(hang);
        irsim::SimOptions next;
        next.muteAfterFrames = hang == 0 ? 2 : 0;
        NewDevice(next);
        console.Take();
        console.Begin();
        Type("a");
        Turns(1100);
        ASSERT_EQ(app->Controller().GetLinkState(), DeviceIoError);
        const ClockTicks failed = ClockNow();
        Turns(100);
        EXPECT_NE(console.Take().find("COM1 does not answer; trying it again every few seconds."),
                  std::string::npos);
        console.Begin();
        for (int i = 0; i < 5000 && app->Controller().GetLinkState() == DeviceIoError; ++i) Turn();
        const std::int64_t retriedAfterMs = ElapsedMilliseconds(failed, ClockNow());
        EXPECT_GE(retriedAfterMs, PortRetry::kFirstGapMs - 100);
        EXPECT_LE(retriedAfterMs, PortRetry::kFirstGapMs + PortChooser::kScanMs);
        Turns(3000);
        ASSERT_EQ(app->Controller().GetLinkState(), Ready);
        ExpectNothingHeld();
        EXPECT_GE(app->NextDeadline(), ClockNow()) << "a past retry time wakes the loop at once";
    }
}

// A key held in DIRECT mode through a hang and the reconnect that follows:
// the mode stays, the FM77AV sees the key held on (its repeats, no release
// in between) and released once when the host lets it go; the host's own
// repeats of the character type nothing.
TEST_F(Recovery, AKeyHeldInDirectModeStaysHeldAcrossAReconnect) {
    irsim::SimOptions hangs;
    hangs.muteAfterFrames = 3;
    Start(hangs);
    Turns(5000);
    ASSERT_EQ(app->Controller().GetLinkState(), Ready);
    ApplicationTestAccess(*app).controller().SetAutoStop(true);
    ApplicationTestAccess(*app).controller().SetInputMode(kModeDirect);
    NewDevice({});
    host.held = {hostkey::A};
    for (int i = 0; i < 4000 && app->Controller().GetLinkState() != DeviceIoError; ++i) {
        host.chars.push_back('a');
        Turn();
    }
    ASSERT_EQ(app->Controller().GetLinkState(), DeviceIoError);
    for (int i = 0; i < 8000 && app->Controller().GetLinkState() != Ready; ++i) {
        host.chars.push_back('a');
        Turn();
    }
    ASSERT_EQ(app->Controller().GetLinkState(), Ready);
    EXPECT_EQ(app->Controller().GetInputMode(), kModeDirect);
    EXPECT_TRUE(app->Controller().IsAutoStop());
    Turns(200);
    host.held.clear();
    Turns(200);
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(keys.back(), "release A");
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) EXPECT_EQ(keys[i], "press A") << i;
    EXPECT_EQ(violations, "");
}

// The release of A is written whole, and on the same step the line shows
// that the device hung up: it may never have gone out, so it is owed to the
// next device, on both personalities.
TEST_F(Recovery, AReleaseWrittenAsTheDeviceHangsUpIsOwedAfterTheReconnect) {
    for (const bool sampler : {false, true}) {
        SCOPED_TRACE(sampler ? "sampler" : "packed code");
        keys.clear();
        irsim::SimOptions vanishes;
        vanishes.sampler = sampler;
        vanishes.vanishAfterFrames = 2;
        Start(vanishes);
        Turns(5000);
        ASSERT_EQ(app->Controller().GetLinkState(), Ready);
        irsim::SimOptions next;
        next.sampler = sampler;
        NewDevice(next);
        Type("a");
        Turns(100);
        ASSERT_EQ(app->Controller().GetLinkState(), DeviceIoError);
        for (int i = 0; i < 10000 && app->Controller().GetLinkState() != Ready; ++i) Turn();
        ASSERT_EQ(app->Controller().GetLinkState(), Ready);
        Turns(100);
        EXPECT_EQ(keys, (std::vector<std::string>{"press A", "release A", "release A"}));
        EXPECT_EQ(violations, "");
        TearDown();
    }
}

// PASTE while the transmitter is away: the message line says why nothing is
// pasted (the old line of the port does not stay), and nothing is.
TEST_F(Recovery, APasteWhileTheTransmitterIsAwaySaysWhy) {
    irsim::SimOptions hangs;
    hangs.muteAfterFrames = 1;
    Start(hangs);
    Turns(5000);
    ASSERT_EQ(app->Controller().GetLinkState(), Ready);
    NewDevice({});
    Type("x");
    Turns(1100);
    ASSERT_EQ(app->Controller().GetLinkState(), DeviceIoError);
    host.clipboard = {'a', 'b', 0};
    ZizidODO::Widget* paste = ApplicationTestAccess(*app).widget(PanelWidget::Paste);
    host.Click(paste->x + paste->w / 2, paste->y + paste->h / 2);
    Turns(3);
    EXPECT_EQ(host.clipboardReads, 0);
    EXPECT_EQ(ApplicationTestAccess(*app).messageLine(), "Not now: the link is not Ready.");
    Turns(6000);
    ASSERT_EQ(app->Controller().GetLinkState(), Ready);
    EXPECT_FALSE(app->Controller().IsAutoTyping());
    // The release of X had no "C": it goes out again to the next device.
    EXPECT_EQ(keys, (std::vector<std::string>{"press X", "release X", "release X"}));
}

}  // namespace
}  // namespace ombrix
