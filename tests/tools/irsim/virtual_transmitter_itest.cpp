// The simulator's side of the dialogue, talked to byte by byte through its pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/irsim/virtual_transmitter.h"

namespace ombrix::irsim {
namespace {

class RawHost {
public:
    explicit RawHost(VirtualTransmitter& sim) : sim_(sim) {
        fd_ = open(sim.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~RawHost() { close(fd_); }
    void Send(const std::string& bytes) {
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 50; ++i) sim_.Poll(1000);
    }
    std::string Receive() {
        std::string got;
        char chunk[256];
        ssize_t n;
        while ((n = read(fd_, chunk, sizeof chunk)) > 0) got.append(chunk, static_cast<std::size_t>(n));
        return got;
    }

private:
    VirtualTransmitter& sim_;
    int fd_ = -1;
};

std::string Notes(const std::vector<SimNote>& notes) {
    std::string out;
    for (const SimNote& n : notes) out += n.text + "\n";
    return out;
}

TEST(VirtualTransmitter, SamplingDeviceDialogueAndItsViolations) {
    SimOptions options;
    options.sampler = true;
    VirtualTransmitter sim(options);
    std::string error;
    ASSERT_TRUE(sim.Open(&error)) << error;
    RawHost host(sim);
    host.Send(std::string(5, '\0'));
    host.Send("R");
    EXPECT_EQ(host.Receive(), "OK");
    host.Send("V");
    EXPECT_EQ(host.Receive(), "V123");
    host.Send("S");
    EXPECT_EQ(host.Receive(), "S01");
    host.Send(std::string("\x05\x00", 2));
    EXPECT_EQ(Notes(sim.Violations()), "");
    host.Send("$%");
    host.Send(std::string("\x81\x55\x55\x52\x2b", 5));
    EXPECT_EQ(host.Receive(), "");  // a sampling device sends no "C"
    EXPECT_EQ(Notes(sim.Steps()),
              "wake-up\nhandshake\nmodel query\nsampler query\nconfiguration 05 00\nconfiguration $\n"
              "configuration %\n");
    EXPECT_EQ(Notes(sim.Violations()),
              "'$' written to a sampling device\npacked code sent to a sampling device\n");
    ASSERT_EQ(sim.Events().size(), 1u);  // decoded all the same
}

TEST(VirtualTransmitter, PackedCodeDeviceCompletesFramesAndReportsBadOnes) {
    VirtualTransmitter sim({});
    std::string error;
    ASSERT_TRUE(sim.Open(&error)) << error;
    RawHost host(sim);
    host.Send(std::string("\0\0\0R", 4));  // three zero bytes are no wake-up
    EXPECT_EQ(host.Receive(), "OK");
    host.Send(std::string(5, '\0') + "R");
    host.Receive();
    host.Send(std::string("\x05\x00$%", 4));
    host.Send(std::string("\x81\x55\x55\x52\x2b", 5));
    EXPECT_EQ(host.Receive(), "C");
    host.Send(std::string("\x81\x00\x00\x00\x00", 5));  // no key has this pattern
    EXPECT_EQ(host.Receive(), "C");
    host.Send(std::string("\x03\x02\x4c\xff\xff", 5));  // one slot of 1: no key either
    EXPECT_EQ(host.Receive(), "C");
    host.Send("?");
    const std::string violations = Notes(sim.Violations());
    EXPECT_NE(violations.find("3 zero bytes, not a wake-up\n"), std::string::npos) << violations;
    EXPECT_NE(
        violations.find("packed code 00 00 00 00: pattern 000000000000000000000000000000 is no FM77AV key"),
        std::string::npos)
        << violations;
    EXPECT_NE(violations.find("sample data: pattern"), std::string::npos) << violations;
    EXPECT_NE(violations.find("unexpected byte 3F"), std::string::npos) << violations;
    ASSERT_EQ(sim.Events().size(), 1u);
    EXPECT_EQ(sim.Events()[0].event, (KeyEvent{1, fmkey::BREAK}));

    host.Send(std::string(5, '\0') + "R");
    EXPECT_EQ(host.Receive(), "OK");
    EXPECT_TRUE(sim.HasStep("leave working mode"));
}

TEST(VirtualTransmitter, SplitRepliesWaitTheirGapAndKeepTheirOrder) {
    ScopedManualClock clock;
    SimOptions options;
    options.splitReplies = true;
    options.garbageBytes = 2;
    VirtualTransmitter sim(options);
    std::string error;
    ASSERT_TRUE(sim.Open(&error)) << error;
    RawHost host(sim);
    host.Send("RV");
    EXPECT_EQ(host.Receive(), "xxO");
    clock->AdvanceMilliseconds(20);
    host.Settle();
    EXPECT_EQ(host.Receive(),
              "Kxx"
              "A2");  // the model reply waits behind the "K"
    clock->AdvanceMilliseconds(20);
    host.Settle();
    EXPECT_EQ(host.Receive(), "77");
}

TEST(VirtualTransmitter, SilentFromAStageStaysSilent) {
    SimOptions options;
    options.silentFrom = Stage::Model;
    VirtualTransmitter sim(options);
    std::string error;
    ASSERT_TRUE(sim.Open(&error)) << error;
    RawHost host(sim);
    host.Send("R");
    EXPECT_EQ(host.Receive(), "OK");
    host.Send("V");
    host.Send("S");
    host.Send("R");
    EXPECT_EQ(host.Receive(), "");
}

// The device vanishes after its first frame and returns, idle, on a new pty
// that its link points to: the old end stays hung up, the link opens again.
TEST(VirtualTransmitter, VanishedDeviceReturnsIdleBehindTheSameLink) {
    SimOptions options;
    options.vanishAfterFrames = 1;
    options.returnAfterMs = 200;
    VirtualTransmitter sim(options);
    std::string error;
    ASSERT_TRUE(sim.Open(&error)) << error;
    char folder[] = "/tmp/irsim-return-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string link = std::string(folder) + "/com5";
    ASSERT_TRUE(sim.CreateLink(link, &error)) << error;

    const int old = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(old, 0);
    const std::string setup = std::string(5, '\0') + "R" + "V" + "S" + std::string("\x05\x00$%", 4);
    ASSERT_EQ(write(old, setup.data(), setup.size()), static_cast<ssize_t>(setup.size()));
    for (int i = 0; i < 20; ++i) sim.Poll(1000);
    const std::string frame("\x81\x00\x00\x00\x00", 5);
    ASSERT_EQ(write(old, frame.data(), frame.size()), 5);
    for (int i = 0; i < 20 && sim.IsPresent(); ++i) sim.Poll(1000);
    ASSERT_FALSE(sim.IsPresent());
    EXPECT_LT(open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK), 0) << "the link must dangle meanwhile";

    for (int i = 0; i < 100 && !sim.IsPresent(); ++i) sim.Poll(10000);
    ASSERT_TRUE(sim.IsPresent());
    char byte;
    EXPECT_LE(read(old, &byte, 1), 0) << "the old end stays hung up";
    close(old);

    RawHost host(sim);  // opens the new device path
    host.Send("R");
    EXPECT_EQ(host.Receive(), "OK");
    host.Send(frame);
    EXPECT_NE(Notes(sim.Violations()).find("frame outside the working mode"), std::string::npos)
        << "the returned device starts idle";
    EXPECT_TRUE(sim.IsPresent()) << "it vanishes once";
    sim.RemoveLinks();
    rmdir(folder);
}

}  // namespace
}  // namespace ombrix::irsim
