// The Win32 backend and the link against ombrix-irsim, run under Wine by
// wine_link_itest.sh: it starts the simulator with the faults of each case,
// maps the port to its pty and names it in OMBRIX_SIM_PORT. Skipped otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "irlink/serial_port.h"
#include "irlink/transmit_encoding.h"
#include "keyboard/fm77av_key.h"
#include "tests/irlink/link_fixture.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

class WineLink : public LinkFixture {
protected:
    void SetUp() override {
        const char* port = std::getenv("OMBRIX_SIM_PORT");
        if (!port) GTEST_SKIP() << "needs ombrix-irsim on a mapped port (wine_link_itest.sh)";
        port_ = std::atoi(port);
    }

    // One loop turn: a link step, a real pause for the simulator (another
    // process, on the real clock) to answer, then one manual millisecond; or,
    // with followRealTime, as much as the real clock moved since the last
    // turn (at least 1 ms), where a limit of the link races a timed fault of
    // the simulator.
    void Turn() override {
        link.Step();
        Record();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = std::chrono::steady_clock::now();
        std::int64_t step = 1;
        if (followRealTime) {
            const std::int64_t real =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - realStart_).count();
            step = std::max<std::int64_t>(1, real - advanced_);
        } else {
            realStart_ = now;
            advanced_ = 0;
        }
        clock->AdvanceMilliseconds(step);
        advanced_ += step;
    }
    void ConnectToReady() {
        link.Disconnect();
        LinkFixture::ConnectToReady(port_);
    }

    std::int32_t port_ = 0;
    bool followRealTime = false;
    std::chrono::steady_clock::time_point realStart_ = std::chrono::steady_clock::now();
    std::int64_t advanced_ = 0;
};

TEST_F(WineLink, EnumeratesTheMappedPortOnly) {
    CapturedStdout captured;
    const std::vector<std::int32_t> ports = SerialPort::EnumeratePorts();
    const std::string out = captured.Take();
    EXPECT_EQ(ports, (std::vector<std::int32_t>{port_})) << out;
    // Ports that do not open say why, in the system's words; the numbers the
    // prefix maps to a folder are no port, not one that another program holds.
    EXPECT_NE(out.find("Testing COM9: not a serial port (a folder)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Access denied"), std::string::npos) << out;
    EXPECT_NE(out.find("\nTesting \\\\.\\COM10: "), std::string::npos) << out;
    EXPECT_NE(out.find("Found Port " + std::to_string(port_) + ".\n"), std::string::npos) << out;
}

TEST_F(WineLink, PackedCodeDeviceFromConnectToClosed) {
    ConnectToReady();
    EXPECT_EQ(DistinctStates(), (std::vector<LinkState>{Initializing, Handshake, SelfTest, EnteringSampler,
                                                        FinalConfiguration, Ready}));
    EXPECT_TRUE(link.IsPackedCodeDevice());
    EXPECT_EQ(console.find("Danger!"), std::string::npos);
    const Bytes start = {0x44, 0x44, 0x44, 0x44, 0x50, static_cast<std::uint8_t>(port_),
                         0x53, 0x00, 0x53, 0x00, 0x53, 0x00,
                         0x53, 0x00, 0x53, 0x00, 0x53, 0x52,
                         0x52, 0x4F, 0x52, 0x4B, 0x53, 0x56};
    const Bytes log = link.CopyTrafficLog();
    ASSERT_GE(log.size(), start.size());
    EXPECT_EQ(Bytes(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(start.size())), start);

    CapturedStdout captured;
    link.LoadPackedCode(PressPattern(fmkey::BREAK));
    link.SendPackedCode();
    EXPECT_EQ(link.GetState(), AwaitingCompletion);
    EXPECT_TRUE(RunUntilState(Ready, 2000));  // the "C"
    link.BeginClose();
    EXPECT_TRUE(RunUntilState(Closed, 2000));
    captured.Take();
}

TEST_F(WineLink, SamplingDeviceGetsNoDollarAndASampledFrame) {
    ConnectToReady();
    EXPECT_FALSE(link.IsPackedCodeDevice());
    EXPECT_NE(console.find("Danger! '$' detected!  Not going to send it!\n"), std::string::npos);
    CapturedStdout captured;
    link.EncodeSampledPattern(ExpandPatternTo40(PressPattern(fmkey::A)), false);
    ASSERT_TRUE(link.StartTransmitting());
    EXPECT_TRUE(RunUntilState(Ready, 10));
    link.BeginClose();
    EXPECT_TRUE(RunUntilState(Closed, 2000));
    captured.Take();
}

// The simulator runs with --sampler --vanish-after 1: the device goes while
// the link is Ready with nothing to send, which a failing read shows.
TEST_F(WineLink, DeviceThatVanishesInReadyIsSeenWithoutAWrite) {
    ConnectToReady();
    CapturedStdout captured;
    link.EncodeSampledPattern(ExpandPatternTo40(PressPattern(fmkey::A)), false);
    ASSERT_TRUE(link.StartTransmitting());
    RunUntilState(Ready, 10);
    const bool failed = RunUntilState(DeviceIoError, 2000);
    const std::string out = captured.Take();
    EXPECT_TRUE(failed) << out;
    EXPECT_EQ(link.GetCondition(), PacketSendFailure);
    EXPECT_NE(out.find("COM" + std::to_string(port_) + " failed: "), std::string::npos) << out;
}

// The simulator runs with --vanish-after 1 --return-after 1 (or stops
// sending "C" and is switched off and on): the link fails when the device
// goes (or at the "C" limit), lets the port go, and reaches Ready on the
// same port once it is back.
// (Wine may still open the vanished device for a moment: the open then
// fails, as it does in the program's look at the ports.)
TEST_F(WineLink, ReturnedDeviceReachesReadyOnTheSamePort) {
    ConnectToReady();
    testing::internal::CaptureStdout();
    link.LoadPackedCode(PressPattern(fmkey::A));
    link.SendPackedCode();
    const bool failed = RunUntilState(DeviceIoError, 2000);
    EXPECT_FALSE(link.IsPortOpen());
    auto listed = [&] {
        const std::vector<std::int32_t> ports = SerialPort::FindOpenablePorts(false);
        return std::find(ports.begin(), ports.end(), port_) != ports.end();
    };
    // Gone (at once, or once switched off), then back.
    bool gone = false;
    for (int i = 0; i < 50 && !gone; ++i) {
        gone = !listed();
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool connected = false;
    for (int i = 0; i < 50 && gone && !connected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        connected = listed() && link.Connect(port_);
    }
    const bool ready = connected && RunUntilState(Ready);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(failed) << out;
    EXPECT_TRUE(gone) << out;
    EXPECT_TRUE(connected) << out;
    EXPECT_TRUE(ready) << out;
}

// A hung device switched off and on within a fraction of a second: what the
// look tells of the port changes, whether or not a look saw it gone, and the
// device behind it reaches Ready.
TEST_F(WineLink, AQuickPowerCycleShowsAsAnotherDevice) {
    ConnectToReady();
    CapturedStdout captured;
    link.LoadPackedCode(PressPattern(fmkey::A));
    link.SendPackedCode();
    // The link's time-out well before the simulator's power cycle, 2.5 s on
    // the real clock.
    followRealTime = true;
    const bool failed = RunUntilState(DeviceIoError, 2000);
    followRealTime = false;
    EXPECT_FALSE(link.IsPortOpen());
    auto identity = [&] {
        SerialPort::PortIdentities identities;
        SerialPort::LookForPorts({port_}, nullptr, &identities);
        return identities[static_cast<std::size_t>(port_)];
    };
    const std::string before = identity();
    std::string after;
    bool seenGone = false;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        const std::string now = identity();
        seenGone = seenGone || now.empty();
        if (!now.empty() && now != before) {
            after = now;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool ready = link.Connect(port_) && RunUntilState(Ready);
    const std::string out = captured.Take();
    EXPECT_TRUE(failed) << out;
    EXPECT_FALSE(before.empty());
    EXPECT_FALSE(after.empty()) << "the same identity throughout: " << before;
    EXPECT_TRUE(ready) << out;
    std::printf("identity %s, then %s%s\n", before.c_str(), after.c_str(),
                seenGone ? " (a look saw the port gone)" : "");
}

TEST_F(WineLink, SplitRepliesAfterGarbageStillReachReady) {
    ConnectToReady();
    EXPECT_EQ(link.GetDeviceModel(), "A277");
    EXPECT_EQ(link.GetDeviceVersion(), "S77");
}

TEST_F(WineLink, SilentHandshakeTimesOut) {
    CapturedStdout captured;
    ASSERT_TRUE(link.Connect(port_));
    EXPECT_TRUE(RunUntilState(DeviceIoError, 3000));
    captured.Take();
    EXPECT_EQ(link.GetCondition(), InitializationTimeOut);
    EXPECT_EQ(DistinctStates().back(), DeviceIoError);
}

}  // namespace
}  // namespace ombrix
