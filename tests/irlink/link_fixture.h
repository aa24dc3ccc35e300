#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {

// The real link driven a turn at a time on a manual clock, with the states
// it went through. Turn is the backend's: one link step, the device's
// answers, Record, then one manual millisecond.
class LinkFixture : public testing::Test {
protected:
    virtual void Turn() = 0;

    // Turns until `done` holds or `limitMs` manual milliseconds have passed.
    bool RunUntil(const std::function<bool()>& done, std::int64_t limitMs) {
        for (std::int64_t i = 0; i < limitMs; ++i) {
            if (done()) return true;
            Turn();
        }
        return done();
    }

    bool RunUntilState(LinkState state, std::int64_t limitMs = 10000) {
        return RunUntil([&] { return link.GetState() == state; }, limitMs);
    }

    void Turns(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) Turn();
    }

    bool Connect(std::int32_t port) {
        const bool ok = link.Connect(port);
        Record();
        return ok;
    }

    // Connects and runs to Ready; the console lines are kept in `console`.
    void ConnectToReady(std::int32_t port) {
        CapturedStdout captured;
        const bool connected = Connect(port);
        const bool ready = connected && RunUntilState(Ready);
        console = captured.Take();
        ASSERT_TRUE(connected) << console;
        ASSERT_TRUE(ready) << "state " << link.GetState() << "\n" << console;
    }

    // The link's state and the clock, after a Connect or a step.
    void Record() {
        states.push_back(link.GetState());
        stepTimes.push_back(ClockNow());
    }

    // Clock reading of the first step that left the link in `state`; -1 if none.
    ClockTicks FirstStepIn(LinkState state) const {
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (states[i] == state && i < stepTimes.size()) return stepTimes[i];
        }
        return -1;
    }

    void ResetRecord() {
        states.clear();
        stepTimes.clear();
    }

    // The states the link went through, each once.
    std::vector<LinkState> DistinctStates() const {
        std::vector<LinkState> out;
        for (LinkState s : states) {
            if (out.empty() || out.back() != s) out.push_back(s);
        }
        return out;
    }

    ScopedManualClock clock;
    InfraredLink link;
    std::vector<LinkState> states;      // after each Connect and step
    std::vector<ClockTicks> stepTimes;  // the clock at each of them
    std::string console;
};

}  // namespace ombrix
