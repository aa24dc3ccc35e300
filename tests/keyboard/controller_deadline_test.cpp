/*
 * Checks when the controller says its next step is due and whether the main loop has to keep
 * turning until then. One test puts the controller, its queue and its link into a given state
 * under a manual clock and compares both answers. The other follows the heartbeat, stepping just
 * before and exactly at each deadline. A deadline that is too late would delay keys, and one that
 * is too early would wake the loop for nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controller_test_support.h"
#include "keyboard/keyboard_controller.h"
#include "tests/irlink/link_test_access.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

using testing::TestController;

// Starting at 1000 ms rather than zero makes a deadline counted from zero stand out as wrong.
constexpr ClockTicks kStart = 1000 * kTicksPerMillisecond;
const std::string kAPress = PatternForEvent(KeyEvent{1, fmkey::A});

// State of the controller -> the reading its next step is due, and whether
// the loop must keep turning every millisecond meanwhile.
TEST(ControllerDeadline, FollowsTheQueueTheLinkAutoTypeAndTheHeartbeat) {
    // setUp receives a controller whose link is already Ready and may move the clock. dueMs still
    // counts from kStart, so time spent in setUp is part of it.
    struct Case {
        const char* name;
        std::function<void(TestController&, ManualClock&)> setUp;
        std::int64_t dueMs;  // after kStart
        bool active;
    };
    const Case cases[] = {
        {"nothing to do: the heartbeat", [](TestController&, ManualClock&) {}, 1001, false},
        {"a stroke waits: asleep until its 10 ms pace",
         [](TestController& c, ManualClock&) { c.Queue().Stroke(fmkey::A, false, false, false); }, 10, false},
        {"a stroke waits for a link that failed: the heartbeat, not a turn every millisecond",
         [](TestController& c, ManualClock&) {
             // Replaces the Ready state set by the loop below. With a failed link the stroke
             // cannot go out, so its 10 ms pace must not set the deadline.
             InfraredLinkTestAccess::ChangeState(c.Link(), DeviceIoError);
             c.Queue().Stroke(fmkey::A, false, false, false);
         },
         1001, false},
        {"a target key pressed: held, so the pace",
         [](TestController& c, ManualClock&) { c.Queue().Press(fmkey::A); }, 10, true},
        {"a release owed after the queue was cleared: its 10 ms pace, not the heartbeat",
         [](TestController& c, ManualClock& clock) {
             c.Queue().Stroke(fmkey::A, false, false, false);
             testing::FakeLink link;
             c.Queue().TransmitNext(link);  // A down taken, A up still queued
             clock.AdvanceMilliseconds(4);
             // Clearing drops the queued A up, but the link already took A down, so the release is
             // still owed. It is due 10 ms after this point: 4 + 10 = 14.
             c.Queue().Clear();
             ASSERT_TRUE(c.Queue().OwesReleases());
         },
         14, false},
        {"a target key held: its 18 ms repeat",
         [](TestController& c, ManualClock& clock) {
             // Pressed at 0 and taken at 4 ms, so the repeat is due at 4 + 18 = 22.
             c.Queue().Press(fmkey::A);
             clock.AdvanceMilliseconds(4);
             c.Drain();
         },
         22, true},
        {"a host key held, nothing queued",
         [](TestController& c, ManualClock&) {
             c.Hold(hostkey::A);
             c.ProcessHeldKeys();
             ASSERT_TRUE(c.Queue().Events().empty());
         },
         1001, true},
        {"auto-typing between strokes: asleep until its 50 ms tick",
         [](TestController& c, ManualClock& clock) {
             // Typing starts at 5 ms, which puts its first tick at 5 + 50 = 55.
             clock.AdvanceMilliseconds(5);
             c.StartAutoTypeText({'A', 'B'}, 0);
         },
         55, false},
        {"the link's time limit in its dialogue",
         [](TestController& c, ManualClock& clock) {
             clock.AdvanceMilliseconds(2);
             InfraredLinkTestAccess::ChangeState(c.Link(), Initializing);
             // The limit of 200 ms runs from this step, taken at 2 ms, hence 202.
             c.Link().Step();  // the first modem-line pulse (to no port), then its time
         },
         202, true},
        {"a code waits in the link for its acknowledgement",
         [](TestController& c, ManualClock&) {
             InfraredLinkTestAccess::ChangeState(c.Link(), AwaitingCompletion);
             // This waiting code is what makes the controller active; the next case has the same
             // link state without one and is not.
             c.Link().LoadPackedCode(kAPress);
         },
         1001, true},
        {"waiting for an acknowledgement with nothing more to send",
         [](TestController& c, ManualClock&) {
             InfraredLinkTestAccess::ChangeState(c.Link(), AwaitingCompletion);
         },
         1001, false},
        {"a sample frame to write",
         [](TestController& c, ManualClock&) { InfraredLinkTestAccess::ChangeState(c.Link(), Transmitting); },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own clock and controller, the clock first, so no queue or link state
        // carries over.
        ScopedManualClock clock(kStart);
        TestController controller;
        InfraredLinkTestAccess::ChangeState(controller.Link(), Ready);
        c.setUp(controller, *clock);
        EXPECT_EQ(controller.NextDeadline(), kStart + c.dueMs * kTicksPerMillisecond);
        EXPECT_EQ(controller.IsActive(), c.active);
    }
}

// The heartbeat's deadline moves with each dot, and a step before it prints none.
TEST(ControllerDeadline, HeartbeatDueWhenItsDotIsPrinted) {
    ScopedManualClock clock(kStart);
    TestController controller;
    CapturedStdout captured;
    // The step one clock tick early must print nothing. Had it done so, the output would hold more
    // than three dots.
    for (int dot = 0; dot < 3; ++dot) {
        const ClockTicks due = controller.NextDeadline();
        clock->Set(due - 1);
        controller.Step();
        clock->Set(due);
        controller.Step();
        EXPECT_EQ(controller.NextDeadline(), due + 1001 * kTicksPerMillisecond);
    }
    EXPECT_EQ(captured.Take(), ".\n.\n.\n");
}

}  // namespace
}  // namespace ombrix
