// The simulator's side of the dialogue, talked to byte by byte through its pty
// on a manual clock: what it answers, and every step it counts as a violation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/irsim/virtual_transmitter.h"

namespace ombrix::irsim {
namespace {

// The host's end of the pty, driven from the same thread as the simulator: after bytes are
// written, the simulator has to be polled by hand before its reaction can be read. It keeps no
// time of its own; waits come from the clock that the caller advances.
class RawHost {
public:
    explicit RawHost(VirtualTransmitter& sim) : sim_(sim) {
        // O_NONBLOCK lets Receive end at an empty pty instead of waiting. O_NOCTTY keeps the pty
        // from becoming the test's controlling terminal. The path is read once, here, so a device
        // that returns on a new pty needs a new RawHost.
        fd_ = open(sim.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~RawHost() { close(fd_); }
    void Send(const std::string& bytes) {
        // Read before the write, so that the wait has an absolute target: with 12 bytes received
        // earlier, a five-byte wake-up waits for 17.
        const std::int64_t before = sim_.BytesReceived();
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        sim_.PollUntilReceived(before + static_cast<std::int64_t>(bytes.size()));
        Settle();
    }
    void Settle() {
        // One quiet poll is not enough, as bytes may still be on their way through the pty: three
        // in a row are asked for, and a poll that did something starts the count again. The limit
        // of 200 keeps a simulator that never goes quiet from hanging the test.
        for (int quiet = 0, i = 0; quiet < 3 && i < 200; ++i) quiet = sim_.Poll(1000) ? 0 : quiet + 1;
    }
    // Takes what is waiting now and does not poll, so Send or Settle has to come first. A read of
    // 0 or -1 ends the loop, and silence comes back as an empty string.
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

// Each text ends in a newline and an empty list gives "", so one string comparison checks the
// wording, the order and the number of notes.
std::string Notes(const std::vector<SimNote>& notes) {
    std::string out;
    for (const SimNote& n : notes) out += n.text + "\n";
    return out;
}

const std::string kWakeUp(5, '\0');
// The length is given because the literal holds a zero byte; without it the string would end after
// 05.
const std::string kConfig1("\x05\x00", 2);
const std::string kPackedBreak("\x81\x55\x55\x52\x2b", 5);
// Differs from the press in its second byte alone; the simulator reports it as KeyEvent{0, BREAK}.
const std::string kPackedBreakRelease("\x81\x25\x55\x52\x2b", 5);
// The sampled BREAK press, as the encoding gives it.
const std::string kSampledBreak(
    "\x03\x02\x4c\x02\x4c\x04\x98\x02\x4d\x02\x4c\x04\x98\x02\x4d\x02\x4c\x04\x98\x02\x4d\x02\x4c\x04\x98"
    "\x02\x4d\x02\x4c\x04\x98\x04\x99\x04\x98\x04\x99\x04\x98\x02\x4c\x02\x4d\x04\x98\x04\x99\x04\x98\x02"
    "\x4c\x02\x4c\x04\x99\xff\xff",
    57);

// One host action: wait `afterMs` on the manual clock, then send `bytes`.
struct Act {
    // Counted from the act before, not from the start of the run.
    std::int64_t afterMs;
    // When empty, nothing is sent: the act moves the clock and collects the replies that have
    // fallen due.
    std::string bytes;
};

// The host's side of a correct start-up, timed as the link times it from
// the replies, which the device sends `delayMs` late.
std::vector<Act> StartUp(bool packed, std::int64_t delayMs = 0) {
    // The waits lie 1 or 2 ms above the simulator's minimum, 301 and 302 against 300, 251 and 252
    // against 250. The empty acts let a late reply leave before the next wait begins: with a delay
    // of 50, "R" goes at 301 ms, "OK" leaves at 351 and "V" follows at 352.
    std::vector<Act> acts = {{0, kWakeUp},  {301, "R"}, {delayMs, ""}, {1, "V"},
                             {delayMs, ""}, {302, "S"}, {delayMs, ""}, {252, kConfig1}};
    // A sampling device counts "$" as a violation, while the packed-code device ignores "%"
    // without it and never reaches the working mode.
    if (packed) acts.push_back({251, "$"});
    acts.push_back({251, "%"});
    // "%" gets no reply to wait for, so the pause is part of the start-up and the acts appended by
    // Then can begin at 0 ms.
    acts.push_back({803, ""});
    return acts;
}

// Takes `acts` by value, so one start-up can serve many cases unchanged.
std::vector<Act> Then(std::vector<Act> acts, const std::vector<Act>& more) {
    acts.insert(acts.end(), more.begin(), more.end());
    return acts;
}

// What a run leaves behind. The replies are joined without separators: "OK" and "A277" read
// "OKA277".
struct Played {
    std::string replies;
    std::string steps;
    std::string violations;
    std::vector<SimEvent> events;
};

// Builds a fresh simulator for each run, so no state passes from one case to the next. It uses
// EXPECT because gtest's ASSERT macros need a function that returns void.
Played Play(const SimOptions& options, const std::vector<Act>& acts) {
    // Declared before the simulator and so destroyed after it: manual time holds for the
    // simulator's whole life.
    ScopedManualClock clock;
    VirtualTransmitter sim(options);
    std::string error;
    EXPECT_TRUE(sim.Open(&error)) << error;
    RawHost host(sim);
    Played run;
    for (const Act& act : acts) {
        clock->AdvanceMilliseconds(act.afterMs);
        // Replies that fell due during the wait leave here, before the act's own bytes go out, so
        // those bytes meet a device that has already answered.
        host.Settle();
        run.replies += host.Receive();
        if (!act.bytes.empty()) host.Send(act.bytes);
        run.replies += host.Receive();
    }
    run.steps = Notes(sim.Steps());
    run.violations = Notes(sim.Violations());
    run.events = sim.Events();
    EXPECT_EQ(sim.ViolationCount(), static_cast<std::int64_t>(sim.Violations().size()));
    return run;
}

SimOptions Sampler() {
    SimOptions options;
    options.sampler = true;
    return options;
}

TEST(VirtualTransmitter, CorrectDialoguesOfBothDevicesPassWithoutViolation) {
    const Played packed =
        Play({}, Then(StartUp(true),
                      {{0, kPackedBreak}, {11, kPackedBreakRelease}, {5, kWakeUp}, {301, "R"}, {301, "R"}}));
    // One "C" for each of the two packed codes and one "OK" for each "R" of the closing; the
    // configuration bytes and the wake-ups get no reply.
    EXPECT_EQ(packed.replies, "OKA277S77CCOKOK");
    EXPECT_EQ(packed.steps,
              "wake-up\nhandshake\nmodel query\nsampler query\nconfiguration 05 00\nconfiguration $\n"
              "configuration %\nwake-up in the working mode\nleave working mode\nleave working mode again\n");
    EXPECT_EQ(packed.violations, "");
    ASSERT_EQ(packed.events.size(), 2u);
    EXPECT_EQ(packed.events[1].event, (KeyEvent{0, fmkey::BREAK}));
    EXPECT_EQ(packed.events[1].form, "packed");

    // With no "C" to wait for, the second frame may follow at 0 ms without being a violation.
    const Played sampler = Play(Sampler(), Then(StartUp(false), {{0, kSampledBreak}, {0, kSampledBreak}}));
    EXPECT_EQ(sampler.replies, "OKV123S01");  // no "C" from a sampling device
    EXPECT_EQ(sampler.violations, "");
    ASSERT_EQ(sampler.events.size(), 2u);
    EXPECT_EQ(sampler.events[0].event, (KeyEvent{1, fmkey::BREAK}));
    EXPECT_EQ(sampler.events[0].form, "sampled");
}

// The replies alone decide the device: only A277 with S77 takes packed codes.
TEST(VirtualTransmitter, PersonalityComesFromTheReplies) {
    const struct {
        const char* model;
        const char* version;
        bool packed;
    } cases[] = {
        {"A277", "S77", true}, {"A277", "S01", false}, {"V277", "S77", false}, {"A278", "S77", false}};
    for (const auto& c : cases) {
        SimOptions options;
        options.model = c.model;
        options.version = c.version;
        // The start-up has to suit the device: a wrong or missing "$" would add violations of its
        // own to the one expected here.
        const Played run = Play(options, Then(StartUp(c.packed), {{0, kPackedBreak}}));
        EXPECT_EQ(run.replies, std::string("OK") + c.model + c.version + (c.packed ? "C" : "")) << c.model;
        EXPECT_EQ(run.violations, c.packed ? "" : "packed code sent to a sampling device: not transmitted\n")
            << c.model << " " << c.version;
        EXPECT_EQ(run.events.size(), c.packed ? 1u : 0u);
    }
}

TEST(VirtualTransmitter, WrongDialoguesAreViolations) {
    const std::vector<Act> packedReady = StartUp(true);
    const std::vector<Act> samplerReady = StartUp(false);
    // A step that comes too soon is counted but still taken: "R" at 250 ms gets its "OK". A step
    // out of order is counted and not carried out. The packed-code device answers "C" even to a
    // frame it does not transmit, so a reply alone is no proof of success.
    const struct {
        const char* what;
        bool sampler;
        std::vector<Act> acts;
        // The whole expected text, so an extra note fails the case too. One act can give two
        // notes: in "\x05%" the 05 is reported, then "%" is read as a command of its own and
        // reported as well.
        const char* violations;
        const char* replies;
    } cases[] = {
        {"V without wake-up or handshake",
         false,
         {{0, "V"}},
         "model query V before the wake-up: ignored\n",
         ""},
        {"R without wake-up", false, {{0, "R"}}, "handshake R before the wake-up: ignored\n", ""},
        {"R too soon after the wake-up",
         false,
         {{0, kWakeUp}, {250, "R"}},
         "handshake R 250 ms after the wake-up (at least 300 ms)\n",
         "OK"},
        {"four zero bytes",
         false,
         {{0, std::string(4, '\0') + "R"}},
         "4 zero bytes, not a wake-up\n"
         "handshake R before the wake-up: ignored\n",
         ""},
        {"S too soon after the model reply",
         false,
         {{0, kWakeUp}, {301, "R"}, {1, "V"}, {299, "S"}},
         "sampler query S 299 ms after the model reply (at least 300 ms)\n",
         "OKA277S77"},
        {"S before V",
         false,
         {{0, kWakeUp}, {301, "R"}, {1, "S"}},
         "sampler query S after the handshake: ignored\n",
         "OK"},
        {"05 00 too soon after the version reply",
         false,
         {{0, kWakeUp}, {301, "R"}, {1, "V"}, {302, "S"}, {249, kConfig1}},
         "configuration 05 00 249 ms after the version reply (at least 250 ms)\n",
         "OKA277S77"},
        {"$ too soon after 05 00",
         false,
         {{0, kWakeUp}, {301, "R"}, {1, "V"}, {302, "S"}, {252, kConfig1}, {200, "$"}},
         "configuration $ 200 ms after 05 00 (at least 250 ms)\n",
         "OKA277S77"},
        {"% alone",
         false,
         {{0, kWakeUp}, {301, "R"}, {1, "V"}, {302, "S"}, {252, "%"}},
         "configuration % after the version reply: ignored\n",
         "OKA277S77"},
        {"% without $ on the packed-code device",
         false,
         {{0, kWakeUp}, {301, "R"}, {1, "V"}, {302, "S"}, {252, kConfig1}, {251, "%"}, {800, kPackedBreak}},
         "configuration % after 05 00: ignored\npacked code after 05 00: not transmitted\n",
         "OKA277S77C"},
        {"$ to a sampling device",
         true,
         {{0, kWakeUp}, {301, "R"}, {1, "V"}, {302, "S"}, {252, kConfig1}, {251, "$"}},
         "'$' written to a sampling device\n",
         "OKV123S01"},
        {"05 followed by another byte",
         false,
         {{0, kWakeUp}, {301, "R"}, {1, "V"}, {302, "S"}, {252, "\x05%"}},
         "configuration byte 05 not followed by 00\nconfiguration % after the version reply: ignored\n",
         "OKA277S77"},
        {"a frame before the working mode",
         false,
         {{0, kWakeUp}, {301, "R"}, {1, kPackedBreak}},
         "packed code after the handshake: not transmitted\n",
         "OKC"},
        {"two packed codes back to back", false, Then(packedReady, {{0, kPackedBreak + kPackedBreakRelease}}),
         "packed code before the previous one's C\n", "OKA277S77CC"},
        {"sample data to the packed-code device", false, Then(packedReady, {{0, kSampledBreak}}),
         "sample data sent to a packed-code device: not transmitted\n", "OKA277S77C"},
        {"a packed code to a sampling device", true, Then(samplerReady, {{0, kPackedBreak}}),
         "packed code sent to a sampling device: not transmitted\n", "OKV123S01"},
        {"bare R in the working mode", false, Then(packedReady, {{0, "R"}, {0, kPackedBreak}}),
         "R in the working mode without the wake-up: no close\n", "OKA277S77C"},
        {"R too soon after the wake-up in the working mode", false,
         Then(packedReady, {{0, kWakeUp}, {100, "R"}}),
         "leave-working-mode R 100 ms after the wake-up (at least 300 ms)\n", "OKA277S77OK"},
        {"R repeated too fast while closing", false,
         Then(packedReady, {{0, kWakeUp}, {301, "R"}, {200, "R"}}),
         "repeated R 200 ms after the previous one (at least 300 ms)\n", "OKA277S77OKOK"},
        {"a frame after leaving the working mode", false,
         Then(packedReady, {{0, kWakeUp}, {301, "R"}, {1, kPackedBreak}}),
         "packed code after leaving the working mode: not transmitted\n", "OKA277S77OKC"},
        {"a sampled frame one count low", true,
         Then(samplerReady, {{0, std::string("\x03\x02\x4b\x02\x4d", 5) + kSampledBreak.substr(5)}}),
         "sample data: value 0 is 587 counts, the encoding of its run is 588\n", "OKV123S01"},
        {"an unknown byte", false, {{0, "?"}}, "unexpected byte 3F\n", ""},
    };
    // In the sampled frame that is one count low, the first two values become 587 and 589 instead
    // of 588 and 588. Their sum stays 1176, so only a check of the single values can find it.
    for (const auto& c : cases) {
        const Played run = Play(c.sampler ? Sampler() : SimOptions{}, c.acts);
        EXPECT_EQ(run.violations, c.violations) << c.what;
        EXPECT_EQ(run.replies, c.replies) << c.what;
    }
}

TEST(VirtualTransmitter, DelayedRepliesLeaveLateAndInOrder) {
    ScopedManualClock clock;
    SimOptions options;
    options.replyDelayMs = 900;
    VirtualTransmitter sim(options);
    std::string error;
    ASSERT_TRUE(sim.Open(&error)) << error;
    RawHost host(sim);
    host.Send(kWakeUp);
    clock->AdvanceMilliseconds(301);
    host.Send("R");
    // "R" went out at 301 ms, so "OK" is due at 1201: at 1200 nothing may have left, and 1 ms
    // later it must be there.
    clock->AdvanceMilliseconds(899);
    host.Settle();
    EXPECT_EQ(host.Receive(), "");
    clock->AdvanceMilliseconds(1);
    host.Settle();
    EXPECT_EQ(host.Receive(), "OK");
    host.Send("V");
    clock->AdvanceMilliseconds(900);
    host.Settle();
    EXPECT_EQ(host.Receive(), "A277");
    // The 300 ms before "S" count from the reply, not from the query.
    clock->AdvanceMilliseconds(299);
    // Counted from the query, this would be 1199 ms and would pass.
    host.Send("S");
    EXPECT_EQ(Notes(sim.Violations()), "sampler query S 299 ms after the model reply (at least 300 ms)\n");
}

TEST(VirtualTransmitter, ACodeBeforeADelayedCompletionIsAViolation) {
    SimOptions options;
    options.replyDelayMs = 50;
    // The start-up gets the same 50 ms as the device, so it adds no violation. At 49 ms the "C" of
    // the press is still pending when the release arrives.
    const Played early =
        Play(options, Then(StartUp(true, 50), {{0, kPackedBreak}, {49, kPackedBreakRelease}}));
    EXPECT_EQ(early.violations, "packed code before the previous one's C\n");
    // The empty act at 50 ms lets the "C" leave, and the release 1 ms later is in order.
    const Played inTime =
        Play(options, Then(StartUp(true, 50), {{0, kPackedBreak}, {50, ""}, {1, kPackedBreakRelease}}));
    EXPECT_EQ(inTime.violations, "");
}

TEST(VirtualTransmitter, SplitRepliesWaitTheirGapAndKeepTheirOrder) {
    ScopedManualClock clock;
    SimOptions options;
    // Each reply now starts with two "x" bytes and leaves in two halves with a gap between them:
    // "OK" as "xxO" and "K", "A277" as "xxA2" and "77".
    options.splitReplies = true;
    options.garbageBytes = 2;
    VirtualTransmitter sim(options);
    std::string error;
    ASSERT_TRUE(sim.Open(&error)) << error;
    RawHost host(sim);
    host.Send(kWakeUp);
    clock->AdvanceMilliseconds(301);
    host.Send("R");
    EXPECT_EQ(host.Receive(), "xxO");
    // Sent with no clock step after "R", so the model reply is made while the "K" is still held
    // back.
    host.Send("V");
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
    // The second wake-up and "R" repeat the steps that got "OK" at first; starting the dialogue
    // again does not end the silence.
    const Played run =
        Play(options, {{0, kWakeUp}, {301, "R"}, {1, "V"}, {302, "S"}, {1, kWakeUp}, {301, "R"}});
    EXPECT_EQ(run.replies, "OK");
    EXPECT_EQ(run.violations, "");
}

const std::string kFrame("\x81\x00\x00\x00\x00", 5);

// A simulator behind a link of its own, com5 in a fresh folder; both are
// removed at the end.
class LinkedSim : public testing::Test {
protected:
    void Start(SimOptions options) {
        sim = std::make_unique<VirtualTransmitter>(std::move(options));
        std::string error;
        ASSERT_TRUE(sim->Open(&error)) << error;
        // mkdtemp writes the name it chose into its argument, so this has to be an array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/irsim-link-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Stored as soon as the folder exists, so TearDown removes it even if the link cannot be
        // made.
        folder = pattern;
        link = folder + "/com5";
        ASSERT_TRUE(sim->CreateLink(link, &error)) << error;
    }

    // Through the link: the device brought to its working mode, then one
    // packed code, after which the device goes (by its options). The end it
    // went from stays open in `old`.
    void WorkThenGoAfterOneFrame() {
        old = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(old, 0);
        // The start-up goes out in one write without its waits. That counts timing violations, but
        // steps taken too soon still take effect, so the device reaches its working mode. Tests
        // that use this must look for a particular note, not for an empty list.
        const std::string setup = kWakeUp + "R" + "V" + "S" + std::string("\x05\x00$%", 4);
        ASSERT_EQ(write(old, setup.data(), setup.size()), static_cast<ssize_t>(setup.size()));
        for (int i = 0; i < 20; ++i) sim->Poll(1000);
        ASSERT_EQ(write(old, kFrame.data(), kFrame.size()), 5);
        // Stops at the first sign that the device has gone; further polls could bring it back
        // before the caller has looked.
        for (int i = 0; i < 20 && sim->IsPresent(); ++i) sim->Poll(1000);
        ASSERT_FALSE(sim->IsPresent());
    }

    // Runs after a failed assertion too, so each part is checked before it is released. The link
    // goes before the folder, because rmdir fails on a folder that is not empty.
    void TearDown() override {
        if (old >= 0) close(old);
        if (sim) sim->RemoveLinks();
        if (!link.empty()) unlink(link.c_str());
        if (!folder.empty()) rmdir(folder.c_str());
    }

    std::unique_ptr<VirtualTransmitter> sim;
    std::string folder;
    std::string link;
    // -1 while nothing is open. A test that closes it must set it back, or TearDown would close a
    // number that may belong to another file by then.
    int old = -1;
};

// The device vanishes after its first frame and returns, idle, on a new pty
// that its link points to: the old end stays hung up, the link opens again.
TEST_F(LinkedSim, VanishedDeviceReturnsIdleBehindTheSameLink) {
    SimOptions options;
    options.vanishAfterFrames = 1;
    options.returnAfterMs = 200;
    Start(options);
    WorkThenGoAfterOneFrame();
    // Hides the fixture's pointer of the same name for the rest of the test.
    VirtualTransmitter& sim = *this->sim;
    EXPECT_LT(open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK), 0) << "the link must dangle meanwhile";

    // The fixture sets no manual clock, so the return takes real time and needs repeated polling;
    // the limit ends the test if the device stays away.
    for (int i = 0; i < 100 && !sim.IsPresent(); ++i) sim.Poll(10000);
    ASSERT_TRUE(sim.IsPresent());
    char byte;
    // Kept open until now to show that the device's return does not revive a descriptor from
    // before.
    EXPECT_LE(read(old, &byte, 1), 0) << "the old end stays hung up";
    close(old);
    old = -1;

    RawHost host(sim);  // opens the new device path
    host.Send("R");
    EXPECT_EQ(host.Receive(), "") << "a fresh device waits for the wake-up";
    host.Send(kFrame);
    EXPECT_NE(Notes(sim.Violations()).find("packed code before the wake-up: not transmitted"),
              std::string::npos)
        << "the returned device starts idle";
    EXPECT_TRUE(sim.IsPresent()) << "it vanishes once";
}

// Switched off and on with a gap shorter than a host's look at its ports:
// the link dangles for the gap alone, then leads to a new node under a new
// name (as a replugged adapter's node is new), and the device starts afresh.
TEST_F(LinkedSim, APowerCycleWithAShortGapComesBackUnderTheSameLink) {
    SimOptions options;
    options.silentFrom = Stage::Frames;  // the frame's "C" is withheld
    options.powerCycleAfterMs = 0;
    options.returnAfterMs = 150;
    Start(options);
    VirtualTransmitter& sim = *this->sim;
    const std::string before = sim.DevicePath();
    WorkThenGoAfterOneFrame();
    close(old);
    old = -1;
    const auto off = std::chrono::steady_clock::now();
    EXPECT_LT(open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK), 0) << "the link must dangle meanwhile";
    for (int i = 0; i < 100 && !sim.IsPresent(); ++i) sim.Poll(10000);
    ASSERT_TRUE(sim.IsPresent());
    const auto gapMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - off).count();
    // The measurement starts when the absence has already been noticed, so it can come out a
    // little under the 150 ms set above.
    EXPECT_GE(gapMs, 140);
    EXPECT_LT(gapMs, 1000);
    EXPECT_NE(sim.DevicePath(), before);
    EXPECT_TRUE(sim.HasStep("switched off and on"));

    RawHost host(sim);  // through the new node
    host.Send(kFrame);
    EXPECT_NE(Notes(sim.Violations()).find("packed code before the wake-up: not transmitted"),
              std::string::npos)
        << "the device starts idle";
}

// The kernel gives a closed pty's name to the next pty opened, in any
// process: the links of a hung-up device must not reach that one.
TEST_F(LinkedSim, HungUpDeviceIsNotReachedThroughAPtyThatTookItsName) {
    Start(SimOptions{});
    VirtualTransmitter& sim = *this->sim;
    const std::string name = sim.DevicePath();

    sim.Hangup();
    // Held open until the check is done: a pty in use keeps its name, so each further one gets
    // another name until the freed one comes up.
    std::vector<int> others;
    bool taken = false;
    for (int i = 0; i < 64 && !taken; ++i) {
        const int other = posix_openpt(O_RDWR | O_NOCTTY);
        if (other < 0) break;
        others.push_back(other);
        // Without grantpt and unlockpt the new pty could not be opened by name, and the check
        // below would pass even if the link led to it.
        const char* given = grantpt(other) == 0 && unlockpt(other) == 0 ? ptsname(other) : nullptr;
        taken = given && name == given;
    }
    // Whoever has the name now (another process may have been quicker).
    const int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_LT(fd, 0) << "the link reaches the pty now named " << name;
    if (fd >= 0) close(fd);
    for (int other : others) close(other);

    sim.RemoveLinks();
    struct stat st;
    // lstat looks at the link itself; stat would fail on a dangling link as well and prove
    // nothing.
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "the dangling link was left behind";
}

}  // namespace
}  // namespace ombrix::irsim
