// The controller driving the real link against the virtual transmitter on a
// pseudo-terminal.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "controller_test_support.h"
#include "keyboard/translation.h"
#include "tests/support/temp_ports_folder_posix.h"
#include "tools/irsim/virtual_transmitter.h"

namespace ombrix {
namespace {

using irsim::SimOptions;
using irsim::VirtualTransmitter;
using testing::Concat;
using testing::Down;
using testing::StrokeEvents;
using testing::TestController;
using testing::Up;
using Events = std::vector<KeyEvent>;

constexpr std::int32_t kPort = 31;

SimOptions Personality(bool sampler) {
    SimOptions options;
    options.sampler = sampler;
    return options;
}

// Manual time: each turn of the loop is one millisecond, the simulator is
// polled in the same thread, and hand-overs are seen from the host side.
class LinkedController : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { Attach(Personality(GetParam())); }

    void Attach(SimOptions options) {
        if (sim_) {
            EXPECT_EQ(sim_->ViolationLines(), "") << "violations seen by ombrix-irsim";
        }
        sim_ = std::make_unique<VirtualTransmitter>(options);
        std::string error;
        ASSERT_TRUE(sim_->Open(&error)) << error;
        ASSERT_TRUE(sim_->CreatePortEntry(kPort, &error)) << error;
        ASSERT_TRUE(c_.Connect(kPort));
        ASSERT_TRUE(TurnUntil([&] { return c_.GetLinkState() == Ready; }, 10000));
        handOvers_.clear();
    }

    void TearDown() override {
        c_.Link().Disconnect();
        if (sim_) {
            EXPECT_EQ(sim_->ViolationLines(), "") << "violations seen by ombrix-irsim";
        }
        sim_.reset();
    }

    void Turn() {
        const ClockTicks before = c_.Queue().LastSendTime();
        const std::int64_t written = c_.Link().TotalBytesWritten();
        const std::int64_t received = sim_->BytesReceived();
        c_.Step();
        // What the step wrote reaches the simulator before the clock moves on.
        sim_->PollUntilReceived(received + c_.Link().TotalBytesWritten() - written);
        if (c_.Queue().LastSendTime() != before) {
            handOvers_.push_back(c_.Queue().LastSendTime());
            // A hand-over happens only into a link that can take it.
            EXPECT_TRUE(linkStateBefore_ == Ready ||
                        (c_.Link().IsPackedCodeDevice() && linkStateBefore_ == AwaitingCompletion &&
                         pendingBefore_ <= 0))
                << "state " << linkStateBefore_;
        }
        sim_->Poll(200);
        clock_->AdvanceMilliseconds(1);
        linkStateBefore_ = c_.GetLinkState();
        pendingBefore_ = c_.Link().PendingCodeBytes();
    }

    template <typename Done>
    bool TurnUntil(Done done, int maxTurns) {
        for (int i = 0; i < maxTurns; ++i) {
            if (done()) return true;
            Turn();
        }
        return done();
    }

    void TurnFor(int turns) {
        for (int i = 0; i < turns; ++i) Turn();
    }

    Events Received() const {
        Events events;
        for (const irsim::SimEvent& e : sim_->Events()) events.push_back(e.event);
        return events;
    }

    std::int64_t MinGapMs() const {
        std::int64_t gap = INT64_MAX;
        for (std::size_t i = 1; i < handOvers_.size(); ++i) {
            gap = std::min(gap, ElapsedMilliseconds(handOvers_[i - 1], handOvers_[i]));
        }
        return gap;
    }

    TempPortsFolder ports_;
    ScopedManualClock clock_;
    TestController c_;
    std::unique_ptr<VirtualTransmitter> sim_;
    std::vector<ClockTicks> handOvers_;
    LinkState linkStateBefore_ = Disconnected;
    std::int64_t pendingBefore_ = 0;
};

TEST_P(LinkedController, ReachesReadyAndSendsQueuedEventsInOrderTenMsApart) {
    EXPECT_EQ(c_.GetDeviceModel(), GetParam() ? "V123" : "A277");
    c_.ProcessTypedCharacter('a');
    c_.ProcessTypedCharacter('B');
    c_.ProcessKeyDown(hostkey::ENTER, false, false, false);
    const Events expected =
        Concat({StrokeEvents(fmkey::A), StrokeEvents(fmkey::B, true), StrokeEvents(fmkey::RETURN)});
    ASSERT_TRUE(TurnUntil([&] { return Received().size() >= expected.size(); }, 2000));
    TurnFor(50);
    EXPECT_EQ(Received(), expected);
    EXPECT_EQ(handOvers_.size(), expected.size());
    EXPECT_GE(MinGapMs(), 10);
    for (const irsim::SimEvent& e : sim_->Events()) EXPECT_EQ(e.form, GetParam() ? "sampled" : "packed");
}

TEST_P(LinkedController, HeldKeyIsRepeatedEveryEighteenMs) {
    c_.SetInputMode(kModeDirect);
    c_.Hold(hostkey::A);
    c_.ProcessHeldKeys();
    TurnFor(200);
    c_.Let(hostkey::A);
    c_.ProcessHeldKeys();
    TurnFor(50);
    const Events received = Received();
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received.back(), Up(fmkey::A));
    for (std::size_t i = 0; i + 1 < received.size(); ++i) EXPECT_EQ(received[i], Down(fmkey::A)) << i;
    // 200 turns at no less than 18 ms apart after the first press.
    EXPECT_GE(received.size() - 1, 200u / 19);
    EXPECT_LE(received.size() - 1, 1 + 200u / 18);
    for (std::size_t i = 1; i + 1 < handOvers_.size(); ++i) {
        EXPECT_GE(ElapsedMilliseconds(handOvers_[i - 1], handOvers_[i]), 18) << i;
    }
}

// SHIFT held at the FM77AV when the device goes away and still held on the
// host when it returns: once the link is Ready again it is held on (its
// repeats, no release in between), and released once let go, before what
// is typed after.
TEST_P(LinkedController, KeyHeldWhenTheDeviceWentStaysHeldUntilLetGo) {
    SimOptions options = Personality(GetParam());
    options.returnAfterMs = 500;
    Attach(options);
    c_.SetInputMode(kModeDirect);
    c_.Hold(hostkey::LEFT_SHIFT);
    c_.ProcessHeldKeys();
    ASSERT_TRUE(TurnUntil([&] { return !Received().empty(); }, 200));
    EXPECT_EQ(Received().front(), Down(fmkey::LEFT_SHIFT));
    sim_->Hangup();
    ASSERT_TRUE(TurnUntil([&] { return c_.GetLinkState() == DeviceIoError; }, 50));
    EXPECT_EQ(c_.GetLinkCondition(), PacketSendFailure);
    ASSERT_TRUE(TurnUntil([&] { return sim_->IsPresent(); }, 2000));
    const std::size_t before = Received().size();

    ASSERT_TRUE(c_.Connect(kPort));
    ASSERT_TRUE(TurnUntil([&] { return c_.GetLinkState() == Ready; }, 10000));
    TurnFor(100);
    EXPECT_EQ(c_.GetInputMode(), kModeDirect);
    c_.Let(hostkey::LEFT_SHIFT);
    c_.ProcessHeldKeys();
    c_.SetInputMode(kModeTranslation);
    c_.ProcessTypedCharacter('a');
    const Events expected =
        Concat({{Down(fmkey::LEFT_SHIFT), Up(fmkey::LEFT_SHIFT)}, StrokeEvents(fmkey::A)});
    ASSERT_TRUE(TurnUntil([&] { return !Received().empty() && Received().back() == Up(fmkey::A); }, 2000));
    TurnFor(50);
    const Events received = Received();
    Events after;  // the repeats of the held key as one press
    for (auto e = received.begin() + static_cast<std::ptrdiff_t>(before); e != received.end(); ++e) {
        if (after.empty() || !(after.back() == *e && e->pressed)) after.push_back(*e);
    }
    EXPECT_EQ(after, expected);
}

// A shifted stroke cut by the hang-up after its SHIFT, then keys typed while
// the device is away: after it returns, SHIFT's release, then the stroke
// whole and every key typed, once and in order.
TEST_P(LinkedController, KeysTypedWhileTheDeviceIsAwayGoOutOnceInOrderAfterItReturns) {
    SimOptions options = Personality(GetParam());
    options.returnAfterMs = 500;
    Attach(options);
    const std::string text = "Hi, you!";
    c_.ProcessTypedCharacter(text[0]);
    ASSERT_TRUE(TurnUntil([&] { return !Received().empty(); }, 200));
    sim_->Hangup();
    ASSERT_TRUE(TurnUntil([&] { return c_.GetLinkState() == DeviceIoError; }, 50));
    for (char ch : text.substr(1)) c_.ProcessTypedCharacter(ch);
    ASSERT_TRUE(TurnUntil([&] { return sim_->IsPresent(); }, 2000));
    ASSERT_TRUE(c_.Connect(kPort));
    Events expected = {Down(fmkey::LEFT_SHIFT), Up(fmkey::LEFT_SHIFT)};
    for (char ch : text) {
        const KeyStroke stroke = CharToKey(static_cast<std::uint8_t>(ch));
        const Events events = StrokeEvents(stroke.key, stroke.shift);
        expected.insert(expected.end(), events.begin(), events.end());
    }
    ASSERT_TRUE(TurnUntil([&] { return Received().size() >= expected.size(); }, 12000));
    TurnFor(100);
    EXPECT_EQ(Received(), expected);
}

// EXIT while a key is held and a stroke is cut short: the releases of what
// the FM77AV holds go out, then the closing exchange; queued events do not.
TEST_P(LinkedController, LeavingReleasesHeldKeysBeforeTheClosingExchange) {
    c_.SetInputMode(kModeDirect);
    c_.Hold(hostkey::A);
    c_.ProcessHeldKeys();
    ASSERT_TRUE(TurnUntil([&] { return !Received().empty(); }, 200));
    c_.ProcessTypedCharacter('z');  // not yet DIRECT's: nothing queued
    c_.TapKey(fmkey::Z, true, false, false);
    ASSERT_TRUE(TurnUntil([&] { return Received().size() >= 3; }, 200));  // SHIFT and Z down
    c_.CloseConnection();
    ASSERT_TRUE(TurnUntil([&] { return c_.GetLinkState() == Closed; }, 3000)) << c_.GetLinkState();
    Events released;
    for (const KeyEvent& e : Received()) {
        if (!e.pressed) released.push_back(e);
    }
    std::sort(released.begin(), released.end(),
              [](const KeyEvent& x, const KeyEvent& y) { return x.key < y.key; });
    Events expected = {Up(fmkey::A), Up(fmkey::Z), Up(fmkey::LEFT_SHIFT)};
    std::sort(expected.begin(), expected.end(),
              [](const KeyEvent& x, const KeyEvent& y) { return x.key < y.key; });
    EXPECT_EQ(released, expected);
    double lastKey = 0;
    for (const irsim::SimEvent& e : sim_->Events()) lastKey = e.t;
    double leaving = -1;
    for (const irsim::SimNote& n : sim_->Steps()) {
        if (n.text == "leave working mode") leaving = n.t;
    }
    EXPECT_GT(leaving, lastKey) << "the device leaves its working mode after the releases";
}

INSTANTIATE_TEST_SUITE_P(BothDevices, LinkedController, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sampler" : "PackedCode"; });

class SilentCompletion : public LinkedController {
protected:
    void SetUp() override {
        SimOptions options;
        options.noCompletion = true;
        Attach(options);
    }
};

TEST_F(SilentCompletion, PackedDeviceTakesOneMoreCodeOnlyAfterItsAcknowledgement) {
    c_.ProcessTypedCharacter('a');
    c_.ProcessTypedCharacter('b');
    TurnFor(200);
    // The first code went out; the second is loaded and waits for "C"; the rest stay queued.
    EXPECT_EQ(Received(), (Events{Down(fmkey::A)}));
    EXPECT_EQ(c_.GetLinkState(), AwaitingCompletion);
    EXPECT_EQ(c_.Link().PendingCodeBytes(), 4);
    EXPECT_EQ(c_.Queued(), (Events{Down(fmkey::B), Up(fmkey::B)}));
    EXPECT_EQ(handOvers_.size(), 2u);
}

// Real time: the simulator in its own thread, the main loop sleeping 1 ms a turn.
TEST(ControllerRealTime, AutoTypesABasicListingThroughTheLink) {
    TempPortsFolder ports;
    VirtualTransmitter sim(SimOptions{});
    std::string error;
    ASSERT_TRUE(sim.Open(&error)) << error;
    ASSERT_TRUE(sim.CreatePortEntry(kPort, &error)) << error;
    sim.Start();
    TestController c;
    ASSERT_TRUE(c.Connect(kPort));
    std::vector<ClockTicks> handOvers;
    const auto turn = [&] {
        const ClockTicks before = c.Queue().LastSendTime();
        c.Step();
        if (c.Queue().LastSendTime() != before) handOvers.push_back(c.Queue().LastSendTime());
        ClockDelay(1);
    };
    const ClockTicks start = ClockNow();
    while (c.GetLinkState() != Ready && ElapsedMilliseconds(start, ClockNow()) < 8000) turn();
    ASSERT_EQ(c.GetLinkState(), Ready);

    const std::string listing = "10 CLS\r\n20 PRINT \"A+B\";\r\n\\\\\\WAIT30 GOTO 10\r\n\\\\\\HOME";
    Events expected;
    for (char ch : std::string("10 CLS")) {
        const KeyStroke s = CharToKey(static_cast<std::uint8_t>(ch));
        expected = Concat({expected, StrokeEvents(s.key, s.shift)});
    }
    expected = Concat({expected, StrokeEvents(fmkey::RETURN)});
    for (char ch : std::string("20 PRINT \"A+B\";")) {
        const KeyStroke s = CharToKey(static_cast<std::uint8_t>(ch));
        expected = Concat({expected, StrokeEvents(s.key, s.shift)});
    }
    expected = Concat({expected, StrokeEvents(fmkey::RETURN)});
    for (char ch : std::string("30 GOTO 10")) {
        const KeyStroke s = CharToKey(static_cast<std::uint8_t>(ch));
        expected = Concat({expected, StrokeEvents(s.key, s.shift)});
    }
    expected = Concat({expected, StrokeEvents(fmkey::RETURN), StrokeEvents(fmkey::HOME)});

    handOvers.clear();
    c.StartAutoTypeText({listing.begin(), listing.end()}, 100);
    const ClockTicks typingStart = ClockNow();
    while ((c.IsAutoTyping() || sim.Events().size() < expected.size()) &&
           ElapsedMilliseconds(typingStart, ClockNow()) < 20000) {
        turn();
    }
    for (int i = 0; i < 50; ++i) turn();
    sim.Stop();

    Events received;
    for (const irsim::SimEvent& e : sim.Events()) received.push_back(e.event);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(sim.ViolationLines(), "") << "violations seen by ombrix-irsim";
    ASSERT_EQ(handOvers.size(), expected.size());
    for (std::size_t i = 1; i < handOvers.size(); ++i) {
        EXPECT_GE(ElapsedMilliseconds(handOvers[i - 1], handOvers[i]), 10) << i;
    }
    c.Link().Disconnect();
}

// On the real clock: the device hangs up and returns, and the link is
// connected again. No step, the connect included, waits out the modem-line
// pulses or the dialogue's times: the longest is printed, and judged
// against a bound far below the 800 ms the pulses take.
TEST(ReconnectTurns, NoTurnWaitsForTheConnection) {
    TempPortsFolder ports;
    SimOptions options;
    options.returnAfterMs = 300;
    VirtualTransmitter sim(options);
    std::string error;
    ASSERT_TRUE(sim.Open(&error)) << error;
    ASSERT_TRUE(sim.CreatePortEntry(kPort, &error)) << error;
    TestController c;
    using Clock = std::chrono::steady_clock;
    double longestMs = 0;
    const auto timed = [&](auto&& work) {
        const Clock::time_point start = Clock::now();
        work();
        longestMs =
            std::max(longestMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        sim.Poll(500);
    };
    const auto until = [&](auto&& done) {
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(20);
        while (!done() && Clock::now() < limit) timed([&] { c.Step(); });
        return done();
    };
    ASSERT_TRUE(c.Connect(kPort));
    ASSERT_TRUE(until([&] { return c.GetLinkState() == Ready; }));
    sim.Hangup();
    ASSERT_TRUE(until([&] { return c.GetLinkState() == DeviceIoError; }));
    ASSERT_TRUE(until([&] { return sim.IsPresent(); }));
    longestMs = 0;
    bool connected = false;
    timed([&] { connected = c.Connect(kPort); });
    ASSERT_TRUE(connected);
    ASSERT_TRUE(until([&] { return c.GetLinkState() == Ready; }));
    std::fprintf(stderr, "Longest step during a reconnect, the connect included: %.2f ms\n", longestMs);
    EXPECT_LT(longestMs, 400.0);
    EXPECT_EQ(sim.ViolationLines(), "");
}

}  // namespace
}  // namespace ombrix
