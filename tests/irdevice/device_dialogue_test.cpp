// The device dialogue without a port: bytes in with their arrival times,
// replies out with the times they fall due.
#include "irdevice/device_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix::irsim {
namespace {

const std::string kWakeUp(5, '\0');
const std::string kPackedBreak("\x81\x55\x55\x52\x2b", 5);
const std::string kPackedBreakRelease("\x81\x25\x55\x52\x2b", 5);

ClockTicks Ms(std::int64_t ms) {
    return ms * kTicksPerMillisecond;
}

// A host on a clock of its own: each Send is one read of the device.
class Host {
public:
    explicit Host(const SimOptions& options, std::span<const SimProfile> profiles = SimProfiles())
        : dialogue(options, options, profiles) {
        dialogue.onKey = [this](ClockTicks, const KeyEvent& e, const char* form) {
            keys +=
                std::string(e.pressed ? "press " : "release ") + std::to_string(e.key) + " " + form + "\n";
        };
        dialogue.onStep = [this](ClockTicks, const std::string& text) { steps += text + "\n"; };
        dialogue.onViolation = [this](ClockTicks, const std::string& text) { violations += text + "\n"; };
    }
    // Bytes that arrived some time within [nowMs - windowMs, nowMs].
    void Send(const std::string& bytes, std::int64_t windowMs = 0) {
        dialogue.Receive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                         Arrival{Ms(nowMs - windowMs), Ms(nowMs)});
    }
    std::string Take() {
        const std::vector<std::uint8_t> due = dialogue.TakeDue(Ms(nowMs));
        return std::string(due.begin(), due.end());
    }
    // Waits `ms`, then sends and takes what is due at once.
    std::string At(std::int64_t ms, const std::string& bytes) {
        nowMs += ms;
        Send(bytes);
        return Take();
    }
    // The start-up as the link times it; the replies it got.
    std::string StartUp(const std::string& configuration) {
        std::string got;
        for (const auto& [ms, bytes] : std::vector<std::pair<std::int64_t, std::string>>{
                 {0, kWakeUp}, {301, "R"}, {1, "V"}, {302, "S"}, {252, std::string("\x05\x00", 2)}})
            got += At(ms, bytes);
        for (char c : configuration) got += At(251, std::string(1, c));
        return got;
    }

    DeviceDialogue dialogue;
    std::int64_t nowMs = 1000;
    std::string keys, steps, violations;
};

TEST(DeviceDialogue, BothDevicesTalkTheirOwnDialogue) {
    Host packed({});
    EXPECT_EQ(packed.StartUp("$%"), "OKA277S77");
    EXPECT_EQ(packed.At(0, kPackedBreak), "C");
    EXPECT_EQ(packed.At(10, kPackedBreakRelease), "C");
    EXPECT_EQ(packed.keys, "press 1 packed\nrelease 1 packed\n");
    EXPECT_EQ(packed.violations, "");
    EXPECT_EQ(packed.dialogue.FrameCount(), 2);

    SimOptions sampler;
    sampler.sampler = true;
    Host sampling(sampler);
    EXPECT_EQ(sampling.StartUp("%"), "OKV123S01");
    EXPECT_EQ(sampling.At(0, kPackedBreak), "");
    EXPECT_EQ(sampling.violations, "packed code sent to a sampling device: not transmitted\n");
    EXPECT_FALSE(sampling.dialogue.IsPackedCodeDevice());
}

// A reply is due its delay after the read that brought its command, and
// counts as sent only once taken: the 300 ms before "S" run from there.
TEST(DeviceDialogue, RepliesFallDueAfterTheirDelayAndCountFromWhenTaken) {
    SimOptions options;
    options.replyDelayMs = 100;
    Host host(options);
    host.At(0, kWakeUp);
    EXPECT_EQ(host.At(301, "R"), "");
    ASSERT_TRUE(host.dialogue.NextDue().has_value());
    EXPECT_EQ(*host.dialogue.NextDue(), Ms(host.nowMs + 100));
    host.nowMs += 99;
    EXPECT_EQ(host.Take(), "");
    host.nowMs += 1;
    EXPECT_EQ(host.Take(), "OK");
    EXPECT_FALSE(host.dialogue.NextDue().has_value());
    host.At(0, "V");
    host.nowMs += 150;  // taken 50 ms after it fell due
    EXPECT_EQ(host.Take(), "A277");
    EXPECT_EQ(host.At(299, "S"), "");
    EXPECT_EQ(host.violations, "sampler query S 299 ms after the model reply (at least 300 ms)\n");
}

// Only a byte that surely came too soon is a violation: the gap runs from
// the earliest the wake-up can have arrived to the latest the "R" can have.
TEST(DeviceDialogue, GapsAreJudgedOnWhatSurelyHappened) {
    Host host({});
    host.nowMs = 1000;
    host.Send(kWakeUp, 100);  // somewhere in 900..1000
    host.nowMs = 1200;
    host.Send("R", 300);  // somewhere in 900..1200: it may have been 300 ms on
    EXPECT_EQ(host.violations, "");
    Host early({});
    early.At(0, kWakeUp);
    early.At(299, "R");
    EXPECT_EQ(early.violations, "handshake R 299 ms after the wake-up (at least 300 ms)\n");
}

// A code may follow the previous one's "C" only once the host can have read
// it: in the same read as the code before, or before the "C" was taken, it
// is too soon.
TEST(DeviceDialogue, ACodeBeforeThePreviousOnesCompletionWasTakenIsAViolation) {
    Host host({});
    host.StartUp("$%");
    host.Send(kPackedBreak);
    host.Send(kPackedBreakRelease);
    EXPECT_EQ(host.violations, "packed code before the previous one's C\n");
    EXPECT_EQ(host.Take(), "CC");
    host.violations.clear();
    host.At(0, kPackedBreak + kPackedBreakRelease);
    EXPECT_EQ(host.violations, "packed code before the previous one's C\n");
    host.violations.clear();
    EXPECT_EQ(host.At(0, kPackedBreak), "C");
    EXPECT_EQ(host.violations, "");
}

TEST(DeviceDialogue, VanishesAfterItsFramesAndPowersOnIdle) {
    SimOptions options;
    options.vanishAfterFrames = 1;
    Host host(options);
    host.StartUp("$%");
    host.Send(kPackedBreak + kPackedBreakRelease);
    EXPECT_TRUE(host.dialogue.Vanished());
    EXPECT_EQ(host.keys, "press 1 packed\n") << "nothing after the frame that made it vanish";
    EXPECT_EQ(host.Take(), "") << "its C is lost with it";
    host.dialogue.PowerOn();
    EXPECT_FALSE(host.dialogue.Vanished());
    EXPECT_EQ(host.At(0, "R"), "");
    EXPECT_EQ(host.violations, "handshake R before the wake-up: ignored\n");
    EXPECT_EQ(host.StartUp("$%"), "OKA277S77");
    host.Send(kPackedBreak);
    EXPECT_FALSE(host.dialogue.Vanished()) << "it vanishes once";
}

// A personality is one row: a sampling device of its own replies that
// takes "#" before "%" and answers each frame with "C".
TEST(DeviceDialogue, ATestOnlyProfileIsOneRow) {
    static constexpr SimProfile kProfiles[] = {
        {"packed-code", "A277", "S77", "A277", "S77", "$%", FrameForm::PackedCode, true},
        {"test", "T100", "S10", "T100", "S10", "#%", FrameForm::SampleData, true},
        {"sampling", nullptr, nullptr, "V123", "S01", "%", FrameForm::SampleData, false},
    };
    const std::string sampledBreak(
        "\x03\x02\x4c\x02\x4c\x04\x98\x02\x4d\x02\x4c\x04\x98\x02\x4d\x02\x4c\x04\x98\x02\x4d\x02\x4c\x04\x98"
        "\x02\x4d\x02\x4c\x04\x98\x04\x99\x04\x98\x04\x99\x04\x98\x02\x4c\x02\x4d\x04\x98\x04\x99\x04\x98\x02"
        "\x4c\x02\x4c\x04\x99\xff\xff",
        57);
    SimOptions options;
    options.model = "T100";
    options.version = "S10";
    Host host(options, kProfiles);
    EXPECT_STREQ(host.dialogue.Profile().kind, "test");
    EXPECT_EQ(host.StartUp("#%"), "OKT100S10");
    EXPECT_EQ(host.At(0, sampledBreak), "C");
    EXPECT_EQ(host.At(1, "$"), "");
    EXPECT_EQ(host.keys, "press 1 sampled\n");
    EXPECT_EQ(host.violations, "'$' written to a test device\n");

    Host wrongOrder(options, kProfiles);
    wrongOrder.StartUp("%#");
    EXPECT_EQ(wrongOrder.violations, "configuration % after 05 00: ignored\n");
    EXPECT_EQ(wrongOrder.At(1, sampledBreak), "C");  // a frame refused is completed too
    EXPECT_EQ(wrongOrder.violations,
              "configuration % after 05 00: ignored\nsample data after '#': not transmitted\n");
}

}  // namespace
}  // namespace ombrix::irsim
