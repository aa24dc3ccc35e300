#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/temp_ports_folder_posix.h"
#include "tools/irsim/virtual_transmitter.h"

namespace ombrix {

// The real link and serial backend against the virtual transmitter on a
// pty, on a manual clock: each turn is one link step, the device's answers,
// then one millisecond.
class SimLinkTest : public testing::Test {
protected:
    static constexpr std::int32_t kPort = 3;

    void StartSim(irsim::SimOptions options = {}) {
        JudgeSim();
        sim = std::make_unique<irsim::VirtualTransmitter>(std::move(options));
        std::string error;
        ASSERT_TRUE(sim->Open(&error)) << error;
        ASSERT_TRUE(sim->CreatePortEntry(kPort, &error)) << error;
    }

    // The simulator judges every dialogue: nothing out of order or too soon
    // unless the test says which violations it provokes.
    void JudgeSim() {
        if (!sim) return;
        EXPECT_EQ(sim->ViolationLines(), expectedViolations) << "violations seen by ombrix-irsim";
        expectedViolations.clear();
    }

    void TearDown() override { JudgeSim(); }

    void Turn() {
        const std::int64_t written = link.TotalBytesWritten();
        const std::int64_t received = sim->BytesReceived();
        link.Step();
        // What the step wrote reaches the simulator before the clock moves on.
        sim->PollUntilReceived(received + link.TotalBytesWritten() - written);
        // Give the pty a moment to carry bytes both ways; the manual clock
        // stands still meanwhile.
        for (int i = 0; i < 20 && sim->Poll(100); ++i) {
        }
        states.push_back(link.GetState());
        stepTimes.push_back(ClockNow());
        clock->AdvanceMilliseconds(1);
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

    bool Connect() {
        const bool ok = link.Connect(kPort);
        states.push_back(link.GetState());
        stepTimes.push_back(ClockNow());
        return ok;
    }

    // Connects and runs to Ready; the console lines are kept in `console`.
    void ConnectToReady() {
        CapturedStdout captured;
        const bool connected = Connect();
        const bool ready = connected && RunUntilState(Ready);
        console = captured.Take();
        ASSERT_TRUE(connected);
        ASSERT_TRUE(ready) << "state " << link.GetState() << "\n" << console;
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
    TempPortsFolder folder;
    std::unique_ptr<irsim::VirtualTransmitter> sim;
    InfraredLink link;
    std::vector<LinkState> states;      // after each Connect and step
    std::vector<ClockTicks> stepTimes;  // the clock at each of them
    std::string console;
    std::string expectedViolations;  // of the current simulator
};

}  // namespace ombrix
