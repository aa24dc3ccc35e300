#include "app/ports/port_retry.h"

#include <gtest/gtest.h>

#include <vector>

namespace ombrix {
namespace {

constexpr ClockTicks kMs = kTicksPerMillisecond;

// The tries back off 2, 4, 8 s and then keep 8 s apart; each gap counts from
// the time-out of the try before. Another port, or one that answered in
// between, starts afresh, and only the first time-out of a run says so.
TEST(PortRetry, BacksOffToABoundAndStartsAfreshForAnotherPort) {
    PortRetry retry;
    EXPECT_EQ(retry.Due(0), -1);
    EXPECT_EQ(retry.NextTry(), kNever);
    ClockTicks t = 1000 * kMs;
    std::vector<std::int64_t> gaps;
    std::vector<bool> firsts;
    for (int i = 0; i < 5; ++i) {
        firsts.push_back(retry.TimedOut(31, t));
        EXPECT_EQ(retry.Due(retry.NextTry() - 1), -1);
        EXPECT_EQ(retry.Due(retry.NextTry()), 31);
        gaps.push_back(ElapsedMilliseconds(t, retry.NextTry()));
        t = retry.NextTry() + 1500 * kMs;  // the try's dialogue times out again
    }
    EXPECT_EQ(gaps, (std::vector<std::int64_t>{2000, 4000, 8000, 8000, 8000}));
    EXPECT_EQ(firsts, (std::vector<bool>{true, false, false, false, false}));

    EXPECT_TRUE(retry.TimedOut(4, t));
    EXPECT_EQ(ElapsedMilliseconds(t, retry.NextTry()), 2000);
    retry.Stop();
    EXPECT_EQ(retry.Due(t + 60000 * kMs), -1);
    EXPECT_EQ(retry.NextTry(), kNever);
    EXPECT_TRUE(retry.TimedOut(4, t));
    EXPECT_EQ(ElapsedMilliseconds(t, retry.NextTry()), 2000);
}

}  // namespace
}  // namespace ombrix
