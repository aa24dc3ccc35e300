// Rules of the link and the port that only a device which fails or refuses
// on cue can show: the link over the real SerialPort over a fake device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "irlink/transmit_encoding.h"
#include "keyboard/fm77av_key.h"
#include "tests/irlink/link_test_access.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/fake_serial_device.h"

namespace ombrix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using fuzz::Wire;

const std::string kBreakPress = "101010101010101001001010110101";

Bytes B(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A link on COM3 of the fake device, one step and one millisecond a turn.
// The device answers the dialogue at once, as the packed-code device or a
// sampling one.
class LinkRules : public ::testing::Test {
protected:
    void SetUp() override {
        Wire() = fuzz::FakeWire{};
        Wire().onWrite = [this](const Bytes& bytes) {
            if (!answer) return;
            for (std::uint8_t b : bytes) {
                const char* reply = b == 'R' ? "OK" : b == 'V' ? model : b == 'S' ? version : "";
                for (const char* p = reply; *p; ++p) Wire().toHost.push_back(static_cast<std::uint8_t>(*p));
            }
        };
    }
    void TearDown() override { Wire() = fuzz::FakeWire{}; }

    void Turn() {
        const LinkState before = link.GetState();
        link.Step();
        if (link.GetState() != before) entered.push_back({link.GetState(), ClockNow()});
        clock->AdvanceMilliseconds(1);
    }
    bool RunUntilState(LinkState state, int limit = 10000) {
        for (int i = 0; i < limit && link.GetState() != state; ++i) Turn();
        return link.GetState() == state;
    }
    bool ConnectToReady() { return link.Connect(3) && RunUntilState(Ready); }
    // When the link first entered `state`; -1 if it never did.
    ClockTicks Entered(LinkState state) const {
        for (const auto& e : entered) {
            if (e.first == state) return e.second;
        }
        return -1;
    }
    // When the write that began with `bytes` went out; -1 if none did.
    ClockTicks Written(const Bytes& bytes) const {
        for (const fuzz::WireWrite& w : Wire().writes) {
            if (w.bytes.size() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), w.bytes.begin()))
                return w.at;
        }
        return -1;
    }

    ScopedManualClock clock;
    CapturedStdout console;
    InfraredLink link;
    bool answer = true;
    const char* model = "A277";
    const char* version = "S77";
    std::vector<std::pair<LinkState, ClockTicks>> entered;
};

// The first write of each state that writes can fail; the failure must show
// as PacketSendFailure, not be overwritten by the Ok the state sets, nor its
// end by the wait that the state starts after the write.
TEST_F(LinkRules, AFailedFirstWriteOfAStateEndsInPacketSendFailure) {
    const LinkState states[] = {Initializing,    Handshake,          SelfTest,
                                EnteringSampler, FinalConfiguration, ClosingConnection};
    for (LinkState s : states) {
        SetUp();
        link.ResetLink();
        ASSERT_TRUE(link.Connect(3));
        if (s == ClosingConnection) {
            ASSERT_TRUE(RunUntilState(Ready));
            link.BeginClose();
        } else {
            ASSERT_TRUE(RunUntilState(s)) << s;
        }
        Wire().writeLimit = 0;
        for (int i = 0; i < 1200 && link.GetState() == s; ++i) Turn();  // after the modem-line pulses
        EXPECT_EQ(link.GetState(), DeviceIoError) << s;
        EXPECT_EQ(link.GetCondition(), PacketSendFailure) << s;
        EXPECT_EQ(link.NextDeadline(), kNever) << s;
    }
}

// A write the device takes only in part: the log holds the bytes taken, the
// console the count, and the link fails and lets the port go.
TEST_F(LinkRules, APartialWriteLogsOnlyTheBytesWritten) {
    Wire().writeLimit = 2;
    ASSERT_TRUE(link.Connect(3));
    for (int i = 0; i < 800; ++i) Turn();  // the modem-line pulses, 200 ms each
    ASSERT_TRUE(Wire().writes.empty());
    console.Take();
    console.Begin();
    Turn();
    EXPECT_EQ(console.Take(), "Flushed 0 bytes readings.\nSent 2 bytes\n");
    console.Begin();
    const Bytes log = link.CopyTrafficLog();
    EXPECT_EQ(Bytes(log.end() - 8, log.end()), (Bytes{'P', 3, 'S', 0, 'S', 0, 'D', 'D'}));
    EXPECT_EQ(link.GetState(), DeviceIoError);
    EXPECT_EQ(link.GetCondition(), PacketSendFailure);
    EXPECT_FALSE(link.IsPortOpen());
}

TEST_F(LinkRules, AwaitingCompletionReadsWithoutLoggingAndTwoCsEndInReady) {
    ASSERT_TRUE(ConnectToReady());
    link.LoadPackedCode(kBreakPress);
    link.SendPackedCode();
    ASSERT_EQ(link.GetState(), AwaitingCompletion);
    const Bytes before = link.CopyTrafficLog();
    Wire().toHost = {'x', 'C', 'C'};
    console.Take();
    console.Begin();
    Turn();
    EXPECT_EQ(link.GetState(), Ready);
    EXPECT_EQ(link.CopyTrafficLog(), before) << "bytes read while awaiting completion are not logged";
    EXPECT_EQ(console.Take(), "") << "nor dumped";
    console.Begin();
    EXPECT_EQ(Wire().writes.back().bytes, (Bytes{0x81, 0x55, 0x55, 0x52, 0x2B})) << "nothing more was sent";
}

TEST_F(LinkRules, ReadyDumpsAndLogsWhatTheDeviceSendsUnasked) {
    ASSERT_TRUE(ConnectToReady());
    const std::size_t logged = link.CopyTrafficLog().size();
    Wire().toHost = {'x', 0x07};
    console.Take();
    console.Begin();
    Turn();
    EXPECT_EQ(console.Take(), "78(120)'x'07(7)\n");
    console.Begin();
    const Bytes log = link.CopyTrafficLog();
    EXPECT_EQ(Bytes(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end()),
              (Bytes{'R', 'x', 'R', 0x07}));
    EXPECT_EQ(link.GetState(), Ready);
}

TEST_F(LinkRules, ResetAfterReadyForgetsTheDevice) {
    ASSERT_TRUE(ConnectToReady());
    ASSERT_TRUE(link.IsPackedCodeDevice());
    link.ResetLink();
    EXPECT_EQ(link.GetDeviceModel(), "");
    EXPECT_EQ(link.GetDeviceVersion(), "");
    EXPECT_FALSE(link.IsPackedCodeDevice());
    EXPECT_EQ(link.GetState(), Disconnected);
}

TEST_F(LinkRules, APackedCodeGoesOutOnlyWithFourBytesBuffered) {
    ASSERT_TRUE(ConnectToReady());
    for (std::size_t n = 0; n <= 5; ++n) {
        const std::size_t writes = Wire().writes.size();
        Bytes buffer;
        for (std::size_t i = 0; i < n; ++i) buffer.push_back(static_cast<std::uint8_t>(0x10 + i));
        InfraredLinkTestAccess::SetTransmitBuffer(link, buffer);
        link.SendPackedCode();
        if (n < 4) {
            EXPECT_EQ(Wire().writes.size(), writes) << n << " bytes";
            EXPECT_EQ(link.GetState(), Ready) << n << " bytes";
        } else {
            ASSERT_EQ(Wire().writes.size(), writes + 1) << n << " bytes";
            EXPECT_EQ(Wire().writes.back().bytes, (Bytes{0x81, 0x10, 0x11, 0x12, 0x13})) << n << " bytes";
            Wire().toHost.push_back('C');
            Turn();
            ASSERT_EQ(link.GetState(), Ready);
        }
    }
}

// Each wait on its own: equal totals from wrong parts must not pass.
TEST_F(LinkRules, DialogueCommandsLeaveAtTheirExactTimes) {
    const ClockTicks connected = ClockNow();
    ASSERT_TRUE(ConnectToReady());
    const ClockTicks ms = kTicksPerMillisecond;
    const ClockTicks zeros = Written(Bytes(5, 0));
    // The wake-up once the four modem-line pulses have had 200 ms each.
    EXPECT_EQ(zeros - connected, 800 * ms);
    // Handshake begins 301 ms after the wake-up and sends "R" in its first step.
    EXPECT_EQ(Written(B("R")) - zeros, 302 * ms);
    // "S" 301 ms after the model reply was taken, which is when the link
    // entered EnteringSampler.
    EXPECT_EQ(Written(B("S")) - Entered(EnteringSampler), 301 * ms);
    const ClockTicks config = Entered(FinalConfiguration);
    EXPECT_EQ(Written(Bytes{0x05, 0x00}) - config, 251 * ms);
    EXPECT_EQ(Written(B("$")) - config, 502 * ms);
    EXPECT_EQ(Written(B("%")) - config, 753 * ms);
    EXPECT_EQ(Entered(Ready) - config, 1556 * ms);
}

TEST_F(LinkRules, ASamplingDeviceNeverGetsTheDollarCommand) {
    model = "V123";
    version = "S01";
    ASSERT_TRUE(ConnectToReady());
    EXPECT_EQ(Written(B("$")), -1);
    EXPECT_NE(Written(B("%")), -1);
}

// Refused bit rates: the polling list is tried in order, each refusal
// reported, and the port keeps the highest rate the driver took, or its own.
TEST_F(LinkRules, RefusedBitRatesAreReportedAndTheBestOneKept) {
    const struct {
        std::uint32_t maxRate;
        const char* failures;
        const char* speed;
    } cases[] = {
        {1000000, "", "Speed set to 380000 bits-per-second.\n"},
        {115200,
         "Set up for polling-mode.  I need to be fast!\n"
         "Failed to set 128000 bits-per-second.\nFailed to set 256000 bits-per-second.\n"
         "Failed to set 921600 bits-per-second.\nFailed to set 1280000 bits-per-second.\n"
         "Failed to set 1600000 bits-per-second.\n",
         "Speed set to 115200 bits-per-second.\n"},
        {1200,
         "Set up for polling-mode.  I need to be fast!\n"
         "Failed to set 38400 bits-per-second.\nFailed to set 57600 bits-per-second.\n"
         "Failed to set 115200 bits-per-second.\nFailed to set 128000 bits-per-second.\n"
         "Failed to set 256000 bits-per-second.\nFailed to set 921600 bits-per-second.\n"
         "Failed to set 1280000 bits-per-second.\nFailed to set 1600000 bits-per-second.\n",
         "Speed set to 9600 bits-per-second.\n"},
    };
    for (const auto& c : cases) {
        Wire().maxRate = c.maxRate;
        console.Take();
        console.Begin();
        EXPECT_TRUE(link.Connect(3)) << c.maxRate;
        const std::string out = console.Take();
        console.Begin();
        const std::size_t from = out.find("Default Baud Rate=9600\n");
        const std::size_t to = out.find("Speed set to");
        ASSERT_NE(from, std::string::npos) << out;
        ASSERT_NE(to, std::string::npos) << out;
        const std::size_t start = from + std::string("Default Baud Rate=9600\n").size();
        EXPECT_EQ(out.substr(start, to - start), c.failures) << c.maxRate;
        EXPECT_EQ(out.substr(to, out.find('\n', to) + 1 - to), c.speed) << c.maxRate;
    }
}

// A personality is a row: this one configures with 05 00 and "%" alone,
// takes packed codes of its own encoding and sends no "C".
TEST_F(LinkRules, ATestOnlyProfileIsOneRow) {
    static constexpr std::uint8_t kOpen[2] = {0x05, 0x00};
    static constexpr std::uint8_t kGo[1] = {'%'};
    static constexpr LinkCommand kCommands[] = {{kOpen, 2}, {kGo, 1}};
    static const DeviceProfile kProfiles[] = {
        DeviceProfiles()[0],
        {"test", "A300", "S30", kCommands, FrameForm::PackedCode,
         [](const std::string& pattern) {
             Bytes code = EncodePackedCode(pattern);
             for (std::uint8_t& b : code) b = static_cast<std::uint8_t>(~b);
             return code;
         },
         false, false},
        DeviceProfiles()[1],
    };
    InfraredLinkTestAccess::UseProfiles(link, kProfiles);
    model = "A300";
    version = "S30";
    ASSERT_TRUE(ConnectToReady());
    EXPECT_STREQ(link.Profile().name, "test");
    const ClockTicks config = Entered(FinalConfiguration);
    EXPECT_EQ(Written(Bytes{0x05, 0x00}) - config, 251 * kTicksPerMillisecond);
    EXPECT_EQ(Written(B("%")) - config, 502 * kTicksPerMillisecond);
    EXPECT_EQ(Entered(Ready) - config, 1305 * kTicksPerMillisecond);  // one gap less than three commands
    EXPECT_EQ(Written(B("$")), -1);

    ASSERT_TRUE(link.HandOver(kBreakPress));
    EXPECT_EQ(Wire().writes.back().bytes, (Bytes{0x81, 0xAA, 0xAA, 0xAD, 0xD4})) << "written at once";
    EXPECT_EQ(link.GetState(), Ready) << "no C awaited";
    EXPECT_TRUE(link.CanTakeCode());
}

}  // namespace
}  // namespace ombrix
