// How long the main loop sleeps between turns, and an Application driven by
// a loop that sleeps as told, on the manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/turn_wait.h"
#include "application_test_support.h"
#include "base/clock.h"
#include "tests/irlink/link_test_access.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

constexpr ClockTicks kMs = kTicksPerMillisecond;

TEST(TurnWait, ActivePaceOrUntilTheDeadline) {
    const ClockTicks now = 5000 * kMs;
    const struct {
        bool active;
        ClockTicks deadline;
        bool unwatched;
        int ms;
    } rows[] = {
        {true, now + 500 * kMs, false, 1},         // active: the 1 ms pace
        {false, now + 500 * kMs, false, 500},      // idle: until the deadline
        {false, now + 500 * kMs + 1, false, 501},  // rounded up, never early
        {false, now + 1, false, 1},
        {false, now, false, 1},  // due now, or overdue but not servable: still a pause
        {false, now - 700 * kMs, false, 1},
        {false, now + 500 * kMs, true, 50},  // the device's replies unwatched: capped
        {false, now + 20 * kMs, true, 20},
        {false, kNever, true, 50},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(TurnWaitMilliseconds(r.active, now, r.deadline, r.unwatched), r.ms)
            << r.active << " " << (r.deadline - now) << " " << r.unwatched;
    }
    EXPECT_GE(TurnWaitMilliseconds(false, now, kNever, false), 1000);
}

class SleepingLoop : public ::testing::Test {
protected:
    void Start() {
        app = std::make_unique<Application>(host.Services());
        app->FindPortsAndConnect();
        app->BuildPanel();
    }
    // One turn as the main loop runs it, drawing included, then its sleep.
    void Turn() {
        app->ProcessUserInput();
        app->StepController();
        app->RefreshPanel();
        app->Panel().needRedraw = false;
        ++turns;
        if (app->IsQuitRequested()) return;
        clock->AdvanceMilliseconds(
            TurnWaitMilliseconds(app->IsActive(), ClockNow(), app->NextDeadline(), app->RepliesUnwatched()));
    }

    ScopedManualClock clock;
    FakeHost host;
    std::unique_ptr<Application> app;
    int turns = 0;
};

// No device: nothing is due but the heartbeat and the look at the ports,
// which keep their pace.
TEST_F(SleepingLoop, IdleTurnsOnlyForTheHeartbeatAndThePorts) {
    const ClockTicks start = ClockNow();
    std::vector<std::int64_t> scans;  // ms after the start
    AppServices services = host.Services();
    services.findPortsQuietly = [&](const std::vector<std::int32_t>&, std::vector<std::string>*,
                                    std::int32_t) {
        scans.push_back(ElapsedMilliseconds(start, ClockNow()));
        return std::vector<std::int32_t>{};
    };
    app = std::make_unique<Application>(services);
    app->FindPortsAndConnect();
    app->BuildPanel();
    EXPECT_TRUE(app->IsActive());  // the new panel waits to be drawn
    CapturedStdout captured;
    const ClockTicks end = ClockNow() + 10000 * kMs;
    while (ClockNow() < end) Turn();
    const std::string out = captured.Take();
    EXPECT_EQ(out, ".\n.\n.\n.\n.\n.\n.\n.\n.\n");  // at 1001, 2002, ... 9009 ms
    EXPECT_EQ(scans, (std::vector<std::int64_t>{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}));
    EXPECT_LE(turns, 22);
    host.keys.push_back(hostkey::A);
    EXPECT_FALSE(app->IsActive());  // input wakes the wait itself, not this rule
}

// A device that never confirms the close: the exit limit still ends the loop.
TEST_F(SleepingLoop, ExitLimitEndsASilentClose) {
    Start();
    InfraredLinkTestAccess::ForceState(ApplicationTestAccess(*app).link(), Ready);
    CapturedStdout captured;
    ASSERT_FALSE(Application::CloseWindowHandler(app.get()));
    const ClockTicks asked = ClockNow();
    while (!app->IsQuitRequested() && ClockNow() < asked + 10000 * kMs) Turn();
    const std::string out = captured.Take();
    EXPECT_TRUE(app->IsQuitRequested());
    EXPECT_EQ(ElapsedMilliseconds(asked, ClockNow()), 3001);
    EXPECT_NE(out.find("did not confirm the close"), std::string::npos) << out;
}

}  // namespace
}  // namespace ombrix
