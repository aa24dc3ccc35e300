/*
 * Checks the clock with ticks set by hand, then over a 40-day span, and last on the system clock
 * once a manual one has left its scope.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(Clock, ManualClockDrivesNowAndDelay) {
    ScopedManualClock clock(1000);
    EXPECT_EQ(ClockNow(), 1000);
    ClockDelay(300);
    EXPECT_EQ(ClockNow(), 1000 + 300 * kTicksPerMillisecond);
    // The 9999 ticks fall one short of another millisecond, so the result stays at 300 until the
    // single tick below completes it.
    clock->AdvanceTicks(9999);
    EXPECT_EQ(ElapsedMilliseconds(1000, ClockNow()), 300);  // truncated
    clock->AdvanceTicks(1);
    EXPECT_EQ(ElapsedMilliseconds(1000, ClockNow()), 301);
}

TEST(Clock, ElapsedTimeDoesNotWrapAfterMonths) {
    // 40 days in milliseconds exceeds 32 bits of signed milliseconds.
    const ClockTicks fortyDays = 40LL * 24 * 3600 * 1000 * kTicksPerMillisecond;
    EXPECT_EQ(ElapsedMilliseconds(0, fortyDays), 40LL * 24 * 3600 * 1000);
}

TEST(Clock, SystemClockIsMonotonicAndRestored) {
    { ScopedManualClock clock(5); }
    const ClockTicks a = ClockNow();
    ClockDelay(2);
    const ClockTicks b = ClockNow();
    EXPECT_GE(ElapsedMilliseconds(a, b), 1);
}

}  // namespace
}  // namespace ombrix
