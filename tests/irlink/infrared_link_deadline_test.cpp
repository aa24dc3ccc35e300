#include <gtest/gtest.h>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "tests/irlink/link_test_access.h"

namespace ombrix {
namespace {

using Access = InfraredLinkTestAccess;

constexpr ClockTicks kStart = 7 * kTicksPerMillisecond;
constexpr std::int64_t kNone = -1;

// The deadline must be the first reading at which a step does something:
// a step one tick earlier changes nothing, a step at it changes the link. A
// state without a deadline stays put however long it waits (the port is
// closed, so no reply comes).
TEST(InfraredLinkDeadline, IsTheFirstReadingAtWhichAStepActs) {
    struct Case {
        LinkState state;
        bool commandSent;
        std::int32_t stepCount;
        std::int64_t dueMs;  // after the state stamp; kNone: never
    };
    const Case cases[] = {
        {Disconnected, false, 0, kNone},
        {Initializing, false, 0, 0},  // the wake-up bytes go out at once
        {Initializing, true, 0, 301},
        {Handshake, false, 0, 0},
        {Handshake, true, 0, 1001},  // time-out
        {SelfTest, true, 0, 1001},
        {EnteringSampler, false, 0, 301},  // the version query waits its turn
        {EnteringSampler, true, 0, 3001},  // the version's time-out
        {FinalConfiguration, false, 0, 251},
        {FinalConfiguration, false, 3, 251},
        {FinalConfiguration, true, 4, 301},
        {Ready, false, 0, kNone},
        {Transmitting, false, 0, 0},
        {AwaitingCompletion, false, 0, 1001},  // the completion's time-out
        {ClosingConnection, false, 0, 0},
        {ClosingConnection, true, 0, 301},  // "R" again
        {Closed, false, 0, kNone},
        {DeviceIoError, false, 0, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "state " << c.state << " sent " << c.commandSent << " step " << c.stepCount);
        ScopedManualClock clock(kStart);
        InfraredLink link;
        Access::ForceState(link, Disconnected);
        Access::ChangeState(link, c.state);
        Access::SetProgress(link, c.commandSent, c.stepCount);
        if (c.dueMs == kNone) {
            EXPECT_EQ(link.NextDeadline(), kNever);
            const auto before = Access::Progress(link);
            clock->AdvanceMilliseconds(60000);
            link.Step();
            EXPECT_EQ(Access::Progress(link), before);
            continue;
        }
        const ClockTicks due = kStart + c.dueMs * kTicksPerMillisecond;
        EXPECT_EQ(link.NextDeadline(), due);
        if (due > kStart) {
            clock->Set(due - 1);
            const auto before = Access::Progress(link);
            link.Step();
            EXPECT_EQ(Access::Progress(link), before) << "acted before its deadline";
        }
        clock->Set(due);
        const auto before = Access::Progress(link);
        link.Step();
        EXPECT_NE(Access::Progress(link), before) << "did nothing at its deadline";
    }
}

}  // namespace
}  // namespace ombrix
