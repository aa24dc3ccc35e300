#include "keyboard/keyboard_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "base/user_message.h"
#include "controller_test_support.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

using testing::StrokeEvents;
using testing::TestController;

class Controller : public ::testing::Test {
protected:
    ScopedManualClock clock_{1000};
    TestController c_;
};

TEST_F(Controller, StartsResetWithTheDefaultKeyMap) {
    EXPECT_EQ(c_.GetInputMode(), kModeTranslation);
    EXPECT_FALSE(c_.IsPaused());
    EXPECT_EQ(c_.GetLinkState(), Disconnected);
    EXPECT_EQ(c_.GetLinkCondition(), Ok);
    EXPECT_TRUE(c_.Queued().empty());
    EXPECT_FALSE(c_.IsAutoTyping());
    EXPECT_EQ(c_.GetPendingRomaji(), "");
    EXPECT_EQ(c_.KeyMap().TargetFor(hostkey::ESC), fmkey::BREAK);
}

TEST_F(Controller, ResetClearsModesAndQueueButKeepsKeyMapAndAutoType) {
    c_.SetInputMode(kModeRkana);
    c_.ProcessTypedCharacter('k');
    c_.SetPaused(true);
    c_.SetAutoFire(true);
    c_.SetAutoStop(true);
    c_.SetArrowDiagonals(true);
    c_.KeyMap().SetArrowsToNumpad();
    c_.TapKey(fmkey::A, false, false, false);  // paused: nothing
    c_.SetPaused(false);
    c_.TapKey(fmkey::A, false, false, false);
    c_.StartAutoTypeText({'x'}, 0);

    c_.ResetController();
    EXPECT_EQ(c_.GetInputMode(), kModeTranslation);
    EXPECT_FALSE(c_.IsPaused());
    EXPECT_EQ(c_.GetPendingRomaji(), "");
    EXPECT_TRUE(c_.Queued().empty());
    EXPECT_EQ(c_.KeyMap().TargetFor(hostkey::UP), fmkey::NUM_8);
    EXPECT_TRUE(c_.IsAutoTyping());

    // The flags are off again: holding a pad key neither fires nor stops.
    c_.Hold(hostkey::TEN4);
    c_.ProcessHeldKeys();
    c_.ProcessHeldKeys();
    c_.Let(hostkey::TEN4);
    c_.ProcessHeldKeys();
    EXPECT_TRUE(c_.Queued().empty());
}

// What was typed waits for a link that works; a key held on the host still
// goes up with it.
TEST_F(Controller, FailedConnectLeavesModeNoneAndKeepsWhatWasTyped) {
    c_.TapKey(fmkey::A, false, false, false);
    c_.Hold(hostkey::ESC);
    c_.ProcessHeldKeys();
    EXPECT_FALSE(c_.Connect(0));  // there is no COM0
    EXPECT_EQ(c_.GetInputMode(), kModeNone);
    const std::vector<KeyEvent> typed =
        testing::Concat({StrokeEvents(fmkey::A), {testing::Down(fmkey::BREAK)}});
    EXPECT_EQ(c_.Queued(), typed);
    EXPECT_EQ(c_.GetLinkState(), Disconnected);
    c_.ProcessTypedCharacter('a');
    EXPECT_EQ(c_.Queued(), typed);
    c_.Let(hostkey::ESC);
    c_.ProcessHeldKeys();
    EXPECT_EQ(c_.Queued(), testing::Concat({typed, {testing::Up(fmkey::BREAK)}}));
    // Both disconnects (the controller's and the link's own) are logged.
    std::vector<std::uint8_t> log{1, 2, 3};
    c_.CopyTrafficLog(log);
    EXPECT_EQ(log, (std::vector<std::uint8_t>{'D', 'D', 'D', 'D'}));
}

TEST_F(Controller, EventsWaitInOrderWhileTheLinkIsNotReady) {
    c_.ProcessTypedCharacter('a');
    c_.ProcessTypedCharacter('b');
    for (int i = 0; i < 100; ++i) {
        clock_->AdvanceMilliseconds(20);
        c_.Step();
    }
    EXPECT_EQ(c_.Queued(), testing::Concat({StrokeEvents(fmkey::A), StrokeEvents(fmkey::B)}));
    EXPECT_EQ(c_.Queue().LastSendTime(), 1000);
}

// A long outage fills the queue: the user is told once when keys start being
// dropped, and how many were once there is room again.
// The DIRECT options are the controller's: set once, read back as set, kept
// by a new link; a reset takes the diagonals away (the arrows would send
// nothing without their scan) and leaves the rest.
TEST_F(Controller, ArrowsAndZxcSpacesAreReadBackAsSet) {
    const struct {
        ArrowMapping arrows;
        Fm77avKey up;
        ArrowMapping afterReset;
    } cases[] = {
        {ArrowMapping::Cursor, fmkey::UP, ArrowMapping::Cursor},
        {ArrowMapping::Numpad, fmkey::NUM_8, ArrowMapping::Numpad},
        {ArrowMapping::Diagonal, fmkey::NONE, ArrowMapping::Cursor},
    };
    for (const auto& c : cases) {
        c_.SetArrowMapping(c.arrows);
        EXPECT_EQ(c_.GetArrowMapping(), c.arrows);
        EXPECT_EQ(c_.KeyMap().TargetFor(hostkey::UP), c.up);
        EXPECT_EQ(c_.HasArrowDiagonals(), c.arrows == ArrowMapping::Diagonal);
        c_.Connect(99);
        EXPECT_EQ(c_.GetArrowMapping(), c.arrows);
        EXPECT_EQ(c_.KeyMap().TargetFor(hostkey::UP), c.up);
        c_.ResetController();
        EXPECT_EQ(c_.GetArrowMapping(), c.afterReset);
        EXPECT_FALSE(c_.HasArrowDiagonals());
        EXPECT_NE(c_.KeyMap().TargetFor(hostkey::UP), fmkey::NONE);
    }
    for (bool on : {true, false}) {
        c_.SetZxcSpaces(on);
        c_.Connect(99);
        c_.ResetController();
        EXPECT_EQ(c_.HasZxcSpaces(), on);
        EXPECT_EQ(c_.KeyMap().TargetFor(hostkey::X), on ? fmkey::MID_SPACE : fmkey::X);
    }
}

TEST_F(Controller, AFullQueueSaysSoAndCountsTheKeysItDropped) {
    CapturedStdout captured;
    ClearUserMessage();
    while (c_.Queued().size() + 2 <= KeyEventQueue::kMaxEvents) c_.TapKey(fmkey::A, false, false, false);
    c_.Step();
    EXPECT_EQ(captured.Take().find("key queue"), std::string::npos);
    captured.Begin();
    c_.TapKey(fmkey::B, false, false, false);
    c_.TapKey(fmkey::B, false, false, false);
    c_.Step();
    c_.TapKey(fmkey::B, false, false, false);
    c_.Step();
    EXPECT_EQ(
        captured.Take(),
        "The key queue is full (4096 events): keys typed now are dropped until the transmitter takes the "
        "queued ones.\n");
    EXPECT_NE(LatestUserMessage().text.find("The key queue is full"), std::string::npos);
    captured.Begin();
    c_.Drain();
    c_.Step();
    EXPECT_EQ(captured.Take(), "3 typed keys were dropped while the key queue was full.\n");
    EXPECT_EQ(LatestUserMessage().text, "3 typed keys were dropped while the key queue was full.");
}

// 2,000 characters typed while the link is away: the queue keeps the events
// of a prefix of the text, never a later stroke that happens to fit.
TEST_F(Controller, AFullQueueKeepsAPrefixOfWhatWasTyped) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += i % 3 == 2 ? 'A' : 'a';
    for (char ch : text) c_.ProcessTypedCharacter(ch);
    const std::vector<KeyEvent> queued = c_.Queued();
    std::vector<KeyEvent> prefix;
    for (char ch : text) {
        const std::vector<KeyEvent> stroke = StrokeEvents(fmkey::A, ch == 'A');
        if (prefix.size() + stroke.size() > queued.size()) break;
        prefix.insert(prefix.end(), stroke.begin(), stroke.end());
    }
    EXPECT_EQ(queued, prefix);
    EXPECT_GT(queued.size() + 4, KeyEventQueue::kMaxEvents);
}

// An exit gives up what still waits for the link, and says so.
TEST_F(Controller, LeavingSaysHowManyQueuedEventsAreNotSent) {
    CapturedStdout captured;
    c_.TapKey(fmkey::A, true, false, false);
    c_.CloseConnection();
    EXPECT_TRUE(c_.Queued().empty());
    EXPECT_EQ(captured.Take(), "Leaving: 4 queued key events are not sent.\n");
}

TEST_F(Controller, ForwardsDeviceNotFoundAndClose) {
    c_.MarkDeviceNotFound();
    EXPECT_EQ(c_.GetLinkState(), DeviceIoError);
    EXPECT_EQ(c_.GetLinkCondition(), DeviceNotFound);
    c_.CloseConnection();  // no effect in DeviceIoError
    EXPECT_EQ(c_.GetLinkState(), DeviceIoError);
}

TEST_F(Controller, HeartbeatAtMostOncePerThousandAndOneMs) {
    CapturedStdout captured;
    for (int ms = 0; ms < 5000; ++ms) {
        c_.Step();
        clock_->AdvanceMilliseconds(1);
    }
    const std::string out = captured.Take();
    // Steps at 0..4999 ms after the reset: dots at 1001, 2002, 3003, 4004.
    EXPECT_EQ(out, ".\n.\n.\n.\n");
}

}  // namespace
}  // namespace ombrix
