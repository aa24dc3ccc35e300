#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/irlink/link_fixture.h"
#include "tests/support/temp_ports_folder_posix.h"
#include "tools/irsim/virtual_transmitter.h"

namespace ombrix {

// The real link and serial backend against the virtual transmitter on a
// pty: each turn is one link step, the device's answers, then one
// millisecond.
class SimLinkTest : public LinkFixture {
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

    void Turn() override {
        const std::int64_t written = link.TotalBytesWritten();
        const std::int64_t received = sim->BytesReceived();
        link.Step();
        // What the step wrote reaches the simulator before the clock moves on.
        sim->PollUntilReceived(received + link.TotalBytesWritten() - written);
        // Give the pty a moment to carry bytes both ways; the manual clock
        // stands still meanwhile.
        for (int i = 0; i < 20 && sim->Poll(100); ++i) {
        }
        Record();
        clock->AdvanceMilliseconds(1);
    }

    bool Connect() { return LinkFixture::Connect(kPort); }
    void ConnectToReady() { LinkFixture::ConnectToReady(kPort); }

    TempPortsFolder folder;
    std::unique_ptr<irsim::VirtualTransmitter> sim;
    std::string expectedViolations;  // of the current simulator
};

}  // namespace ombrix
