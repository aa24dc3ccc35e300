/*
 * Drives a link through its dialogue, frame sending and close against a simulated transmitter, and
 * checks both ends: the link's state, condition and traffic log, and the events and steps the
 * simulator saw. A test starts the simulator with its faults chosen in SimOptions, connects, then
 * turns the loop until a state or event appears. The turns leave a record of step times and
 * states, which DistinctStates and FirstStepIn read back to check order and exact durations. Tests
 * that loop over cases reuse one link, so each pass calls ResetRecord and StartSim before
 * connecting again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irlink/infrared_link.h"
#include "irlink/transmit_encoding.h"
#include "keyboard/fm77av_key.h"
#include "tests/irlink/link_test_access.h"
#include "tests/irlink/sim_link_fixture_posix.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

using irsim::SimOptions;
using irsim::Stage;
using Bytes = std::vector<std::uint8_t>;

// Copies the key events the simulator decoded, in order of arrival. With a forms vector, the frame
// form of event i is appended for each event; the vector is not cleared first, so callers pass an
// empty one to keep the two lists parallel.
std::vector<KeyEvent> EventsOf(const irsim::VirtualTransmitter& sim,
                               std::vector<std::string>* forms = nullptr) {
    std::vector<KeyEvent> out;
    for (const irsim::SimEvent& e : sim.Events()) {
        out.push_back(e.event);
        if (forms) forms->push_back(e.form);
    }
    return out;
}

using LinkToSim = SimLinkTest;

TEST_F(LinkToSim, PackedCodeDeviceReachesReadyThroughEveryState) {
    StartSim();
    // This call shows in the traffic log: a connect on its own logs two 0x44 bytes for its
    // disconnect record, and the log checked below starts with four.
    link.Disconnect();  // as the controller's connect does before Connect
    ConnectToReady();
    EXPECT_EQ(DistinctStates(), (std::vector<LinkState>{Initializing, Handshake, SelfTest, EnteringSampler,
                                                        FinalConfiguration, Ready}));
    EXPECT_TRUE(link.IsPackedCodeDevice());
    EXPECT_EQ(link.GetDeviceModel(), "A277");
    EXPECT_EQ(link.GetDeviceVersion(), "S77");
    EXPECT_EQ(link.GetCondition(), Ok);
    EXPECT_TRUE(sim->HasStep("configuration $"));
    EXPECT_TRUE(sim->HasStep("configuration %"));
    EXPECT_EQ(console.find("Danger!"), std::string::npos);
    EXPECT_NE(console.find("Flushed 0 bytes readings.\n"), std::string::npos);
    // The model reply A277 as one dump: each byte in hex, then decimal, then the character, so 'A'
    // is 41(65)'A'. The line break at the end belongs to the match, so a reply dumped in pieces
    // would not pass.
    EXPECT_NE(console.find("41(65)'A'32(50)'2'37(55)'7'37(55)'7'\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Raw Sampling Mode\n"), std::string::npos);

    const Bytes start = {0x44, 0x44, 0x44, 0x44, 0x50, 0x03, 0x53, 0x00, 0x53, 0x00, 0x53, 0x00,
                         0x53, 0x00, 0x53, 0x00, 0x53, 0x52, 0x52, 0x4F, 0x52, 0x4B, 0x53, 0x56};
    const Bytes log = link.CopyTrafficLog();
    // Only the start of the log is compared, since the rest of the dialogue follows it. The size
    // is asserted first because the iterator range below would otherwise run past the end of a
    // short log.
    ASSERT_GE(log.size(), start.size());
    EXPECT_EQ(Bytes(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(start.size())), start);
}

TEST_F(LinkToSim, DialogueKeepsItsFixedTimes) {
    StartSim();
    ASSERT_TRUE(Connect());
    CapturedStdout captured;
    ASSERT_TRUE(RunUntilState(Ready));
    captured.Take();
    // The four modem-line pulses of 200 ms from the connect on, then the
    // wake-up, and Handshake more than 300 ms later; the three configuration
    // commands 251 ms apart, then two idle sub-steps and 301 ms.
    const ClockTicks connected = stepTimes.at(0);
    EXPECT_EQ(ElapsedMilliseconds(connected, FirstStepIn(Handshake)), 800 + 301);
    // Five waits of 251 ms (three commands and two idle sub-steps) make 1255 ms, and the last wait
    // of 301 ms brings the sum to 1556.
    EXPECT_EQ(ElapsedMilliseconds(FirstStepIn(FinalConfiguration), FirstStepIn(Ready)), 1556);
}

// A device with the sampler must never receive '$', so the link skips that configuration command,
// says so on the console and still sends '%'. Its frames go out in the sampled form.
TEST_F(LinkToSim, SamplingDeviceGetsNoDollarAndSampledFrames) {
    SimOptions options;
    options.sampler = true;
    StartSim(options);
    ConnectToReady();
    EXPECT_FALSE(link.IsPackedCodeDevice());
    EXPECT_EQ(link.GetDeviceModel(), "V123");
    EXPECT_EQ(link.GetDeviceVersion(), "S01");
    EXPECT_NE(console.find("Danger! '$' detected!  Not going to send it!\n"), std::string::npos);
    EXPECT_FALSE(sim->HasStep("configuration $"));
    EXPECT_TRUE(sim->HasStep("configuration %"));

    CapturedStdout captured;
    link.EncodeSampledPattern(ExpandPatternTo40(PressPattern(fmkey::A)), false);
    // StartTransmitting only changes the state; the next step writes the buffered frame. The link
    // is then Ready at once, because no "C" is awaited from a sampling device.
    ASSERT_TRUE(link.StartTransmitting());
    EXPECT_EQ(link.GetState(), Transmitting);
    Turn();
    EXPECT_EQ(link.GetState(), Ready);
    link.EncodeSampledPattern(ExpandPatternTo40(ReleasePattern(fmkey::A)), false);
    ASSERT_TRUE(link.StartTransmitting());
    // The second frame is written by a step inside this wait. Waiting for the simulator's events,
    // not for Ready, makes sure that both frames were decoded before they are compared.
    ASSERT_TRUE(RunUntil([&] { return sim->Events().size() == 2; }, 100));
    const std::string sent = captured.Take();
    EXPECT_NE(sent.find("Start Transmitting\n"), std::string::npos);
    std::vector<std::string> forms;
    EXPECT_EQ(EventsOf(*sim, &forms), (std::vector<KeyEvent>{{1, fmkey::A}, {0, fmkey::A}}));
    EXPECT_EQ(forms, (std::vector<std::string>{"sampled", "sampled"}));
}

// A packed code is written inside SendPackedCode itself, so the state is AwaitingCompletion and
// the buffer empty without a turn. One more code may be loaded meanwhile, and the link sends it
// when the "C" for the first arrives.
TEST_F(LinkToSim, PackedCodeWaitsForCompletionAndQueuedCodeFollowsIt) {
    StartSim();
    ConnectToReady();
    CapturedStdout captured;
    link.LoadPackedCode(PressPattern(fmkey::LEFT_SHIFT));
    link.SendPackedCode();
    EXPECT_EQ(link.GetState(), AwaitingCompletion);
    EXPECT_EQ(link.PendingCodeBytes(), 0);
    // The controller hands over the next code while the first awaits its "C".
    link.LoadPackedCode(PressPattern(fmkey::A));
    link.SendPackedCode();  // not Ready: stays buffered
    EXPECT_EQ(link.PendingCodeBytes(), 4);
    // Nothing calls SendPackedCode again here, so the second event can only come from the link
    // sending the buffered code by itself on the first "C". Ready follows after the second "C".
    ASSERT_TRUE(RunUntil([&] { return sim->Events().size() == 2; }, 100));
    ASSERT_TRUE(RunUntilState(Ready, 100));
    EXPECT_EQ(link.PendingCodeBytes(), 0);

    // A sampled frame to the packed-code device is completed by "C" as well,
    // though the device takes only packed codes.
    link.EncodeSampledPattern(ExpandPatternTo40(ReleasePattern(fmkey::A)), false);
    ASSERT_TRUE(link.StartTransmitting());
    Turn();
    EXPECT_EQ(link.GetState(), AwaitingCompletion);
    ASSERT_TRUE(RunUntilState(Ready, 100));
    captured.Take();

    std::vector<std::string> forms;
    // Two events, not three: the sampled release got its "C" but was not transmitted. The
    // simulator's complaint about that frame is declared as expected in the next statement.
    EXPECT_EQ(EventsOf(*sim, &forms), (std::vector<KeyEvent>{{1, fmkey::LEFT_SHIFT}, {1, fmkey::A}}));
    expectedViolations = "sample data sent to a packed-code device: not transmitted\n";
}

// A device that stops sending "C": the link gives up one second after the
// code, rather than showing Ready while every later key is lost.
// "C" may come up to 1000 ms after the code; later, or never, is a failure.
TEST_F(LinkToSim, CompletionLateOrMissing) {
    const struct {
        const char* name;
        bool missing;
        std::int64_t delayMs;
        LinkState end;
    } cases[] = {
        {"C at the limit", false, 1000, Ready},
        {"C past the limit", false, 1001, DeviceIoError},
        {"no C", true, 0, DeviceIoError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecord();
        SimOptions options;
        options.noCompletion = c.missing;
        // Only the answers to frames are delayed, so the dialogue before them runs at its normal
        // pace and cannot time out instead.
        options.slowStage = Stage::Frames;
        options.replyDelayMs = c.delayMs;
        StartSim(options);
        ConnectToReady();
        CapturedStdout captured;
        ResetRecord();
        link.LoadPackedCode(PressPattern(fmkey::BREAK));
        link.SendPackedCode();
        const ClockTicks sent = ClockNow();
        ASSERT_TRUE(
            RunUntil([&] { return link.GetState() == Ready || link.GetState() == DeviceIoError; }, 3000));
        captured.Take();
        EXPECT_EQ(link.GetState(), c.end);
        if (c.end == DeviceIoError) {
            // The limit is over once more than 1000 whole milliseconds have passed, hence 1001. A
            // "C" delayed by 1000 ms is still taken, while one delayed by 1001 ms loses to the
            // time-out.
            EXPECT_EQ(ElapsedMilliseconds(sent, FirstStepIn(DeviceIoError)), 1001);
            EXPECT_EQ(link.GetCondition(), PacketSendFailure);
        }
        // The key was transmitted in every case, also where the link failed: what is late or
        // missing is the confirmation, not the code.
        EXPECT_EQ(EventsOf(*sim), (std::vector<KeyEvent>{{1, fmkey::BREAK}}));
    }
}

// The device unplugged in each state: the link ends in DeviceIoError with
// PacketSendFailure within a few steps, also where it neither reads nor
// writes, and lets the port go.
TEST_F(LinkToSim, UnplugEndsTheLinkInEveryState) {
    struct Case {
        LinkState state;
        Stage silentFrom;  // holds the link in the state
        bool noCompletion;
        bool sampler;
    };
    // A silent stage or a missing "C" keeps the link waiting in the state under test. Initializing
    // and FinalConfiguration need neither, as their own fixed waits last far longer than the five
    // turns spent there. Ready and ClosingConnection are tried with both kinds of device.
    const Case cases[] = {
        {Initializing, Stage::None, false, false},
        {Handshake, Stage::Handshake, false, false},
        {SelfTest, Stage::Model, false, false},
        {EnteringSampler, Stage::Version, false, false},
        {FinalConfiguration, Stage::None, false, false},
        {Ready, Stage::None, false, false},
        {Ready, Stage::None, false, true},
        {AwaitingCompletion, Stage::None, true, false},
        {ClosingConnection, Stage::Close, false, false},
        {ClosingConnection, Stage::Close, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.sampler ? ", sampler" : ""));
        ResetRecord();
        SimOptions options;
        options.silentFrom = c.silentFrom;
        options.noCompletion = c.noCompletion;
        options.sampler = c.sampler;
        StartSim(options);
        CapturedStdout captured;
        ASSERT_TRUE(Connect());
        // Relies on the order of the LinkState values: Ready and the states after it in the table
        // can only be reached through a complete dialogue, while the earlier ones are met on the
        // way and must not be run past.
        if (c.state >= Ready) {
            ASSERT_TRUE(RunUntilState(Ready));
        }
        if (c.state == AwaitingCompletion) {
            link.LoadPackedCode(PressPattern(fmkey::A));
            link.SendPackedCode();
        }
        if (c.state == ClosingConnection) link.BeginClose();
        ASSERT_TRUE(RunUntilState(c.state, 3000));
        // A few more turns show that the link stays in the state, so the hang-up that follows
        // meets it there and not during a change.
        Turns(5);
        ASSERT_EQ(link.GetState(), c.state);
        sim->Hangup();
        // The short limit matters: a missing "C" also ends in DeviceIoError with
        // PacketSendFailure, but only after 1001 ms. Failing within 20 shows that the hang-up
        // itself was noticed. The result is not checked here because the expectations below report
        // it along with the console output.
        RunUntilState(DeviceIoError, 20);
        const std::string out = captured.Take();
        EXPECT_EQ(link.GetState(), DeviceIoError);
        EXPECT_EQ(link.GetCondition(), PacketSendFailure);
        EXPECT_TRUE(link.PortFailed());
        EXPECT_NE(out.find("COM3 failed: "), std::string::npos) << out;
    }
}

// An exit while a code is in flight: the closing exchange follows the code's
// "C" (late but within its limit), or its frame for a sampling device, or
// the limit when "C" never comes.
TEST_F(LinkToSim, CloseRequestedWhileACodeIsInFlightFollowsTheCode) {
    // BeginClose during a transmission is remembered rather than carried out at once. When "C"
    // never comes, the pending close changes the outcome of the time-out: the link goes on to the
    // closing exchange and Closed, where without a close it would end in DeviceIoError.
    struct Case {
        const char* name;
        bool sampler;
        bool noCompletion;
    };
    for (const Case& c : {Case{"packed, C arrives", false, false}, Case{"packed, no C", false, true},
                          Case{"sampled frame", true, false}}) {
        SCOPED_TRACE(c.name);
        ResetRecord();
        SimOptions options;
        options.sampler = c.sampler;
        options.noCompletion = c.noCompletion;
        StartSim(options);
        ConnectToReady();
        CapturedStdout captured;
        if (c.sampler) {
            link.EncodeSampledPattern(ExpandPatternTo40(ReleasePattern(fmkey::A)), false);
            ASSERT_TRUE(link.StartTransmitting());
        } else {
            link.LoadPackedCode(ReleasePattern(fmkey::A));
            link.SendPackedCode();
        }
        link.BeginClose();
        // The state is still the one of the code in flight; starting the closing exchange here
        // would overtake the code.
        EXPECT_NE(link.GetState(), ClosingConnection);
        EXPECT_TRUE(RunUntilState(Closed, 3000)) << "state " << link.GetState();
        captured.Take();
        EXPECT_EQ(EventsOf(*sim), (std::vector<KeyEvent>{{0, fmkey::A}}));
        EXPECT_TRUE(sim->HasStep("leave working mode"));
    }
}

// Faults of the device during the dialogue, and where they leave the link.
TEST_F(LinkToSim, DialogueFaults) {
    struct Case {
        const char* name;
        SimOptions options;
        LinkState end;
        LinkCondition condition;
        LinkState waited = Disconnected;  // the state that timed out
    };
    // Builds the options of one table row: starts from the defaults, lets the given lambda change
    // a few fields and returns the result, so each row names only its own faults.
    auto opts = [](auto&& set) {
        SimOptions o;
        set(o);
        return o;
    };
    // Replies of one stage late by `ms`: the limits are over after more than
    // 1000 ms ("OK", the model) and 3000 ms (the version).
    auto slow = [](Stage stage, std::int64_t ms) {
        SimOptions o;
        o.slowStage = stage;
        o.replyDelayMs = ms;
        return o;
    };
    // Each limit belongs to one wait, not to the whole dialogue: three replies 900 ms late add up
    // to 2700 ms and still reach Ready. Split replies must be joined across reads, and an
    // incomplete one is not accepted: "S7" waits for its last digit, and "A27" never becomes a
    // model, so SelfTest times out. The pairs one millisecond apart pin each limit from both
    // sides.
    const Case cases[] = {
        {"OK split over two reads", opts([](SimOptions& o) { o.splitOk = true; }), Ready, Ok},
        {"replies in two pieces after garbage", opts([](SimOptions& o) {
             o.splitReplies = true;
             o.garbageBytes = 2;
         }),
         Ready, Ok},
        {"garbage before every reply", opts([](SimOptions& o) { o.garbageBytes = 64; }), Ready, Ok},
        {"replies split after their second byte (S7, then 7)", opts([](SimOptions& o) {
             o.splitReplies = true;
             o.splitAfter = 2;
         }),
         Ready, Ok},
        {"sampler with split replies", opts([](SimOptions& o) {
             o.sampler = true;
             o.splitReplies = true;
         }),
         Ready, Ok},
        {"silent from the handshake", opts([](SimOptions& o) { o.silentFrom = Stage::Handshake; }),
         DeviceIoError, InitializationTimeOut, Handshake},
        {"silent from the model query", opts([](SimOptions& o) { o.silentFrom = Stage::Model; }),
         DeviceIoError, InitializationTimeOut, SelfTest},
        {"model reply cut short", opts([](SimOptions& o) { o.model = "A27"; }), DeviceIoError,
         InitializationTimeOut, SelfTest},
        {"silent from the sampler query", opts([](SimOptions& o) { o.silentFrom = Stage::Version; }),
         DeviceIoError, InitializationTimeOut, EnteringSampler},
        {"every reply 900 ms late", opts([](SimOptions& o) { o.replyDelayMs = 900; }), Ready, Ok},
        {"OK at the limit", slow(Stage::Handshake, 1000), Ready, Ok},
        {"OK past the limit", slow(Stage::Handshake, 1001), DeviceIoError, InitializationTimeOut, Handshake},
        {"model at the limit", slow(Stage::Model, 1000), Ready, Ok},
        {"model past the limit", slow(Stage::Model, 1001), DeviceIoError, InitializationTimeOut, SelfTest},
        {"version at the limit", slow(Stage::Version, 3000), Ready, Ok},
        {"version past the limit", slow(Stage::Version, 3001), DeviceIoError, InitializationTimeOut,
         EnteringSampler},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecord();
        StartSim(c.options);
        CapturedStdout captured;
        ASSERT_TRUE(Connect());
        // The slowest row that succeeds is the version at its limit: 1101 ms to Handshake, about 2
        // ms for the two quick replies, 301 + 3000 ms for the version and 1556 ms of
        // configuration, roughly 5960 ms. Longer fixed waits in the link would need a larger limit
        // here.
        RunUntil([&] { return link.GetState() == Ready || link.GetState() == DeviceIoError; }, 6000);
        captured.Take();
        EXPECT_EQ(link.GetState(), c.end);
        EXPECT_EQ(link.GetCondition(), c.condition);
        if (c.condition == InitializationTimeOut) {
            const std::vector<LinkState> seen = DistinctStates();
            // The last state seen is DeviceIoError and the one before it is the state that timed
            // out. Without this check, size() - 2 would wrap around for a shorter list.
            ASSERT_GE(seen.size(), 2u);
            EXPECT_EQ(seen[seen.size() - 2], c.waited);
        }
        if (c.end == Ready) {
            EXPECT_EQ(link.GetDeviceModel(), c.options.sampler ? "V123" : "A277");
        }
    }
}

TEST_F(LinkToSim, DialogueWaitsTimeOutExactly) {
    struct Case {
        Stage silent;
        LinkState waiting;
        std::int64_t ms;  // from entering the state to DeviceIoError
    };
    // The query goes out at the step after entering the state ("S" after
    // 300 ms); the limit is over once more than 1000 (the version: 3000)
    // whole milliseconds have passed since.
    for (const Case& c : {Case{Stage::Handshake, Handshake, 1 + 1001}, Case{Stage::Model, SelfTest, 1 + 1001},
                          Case{Stage::Version, EnteringSampler, 301 + 3001}}) {
        ResetRecord();
        SimOptions options;
        options.silentFrom = c.silent;
        StartSim(options);
        CapturedStdout captured;
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(RunUntilState(DeviceIoError, 6000));
        captured.Take();
        // For the version: the state is entered at t, the query leaves at t + 301, and the failure
        // comes at t + 301 + 3001 = t + 3302.
        EXPECT_EQ(ElapsedMilliseconds(FirstStepIn(c.waiting), FirstStepIn(DeviceIoError)), c.ms);
        EXPECT_EQ(link.GetCondition(), InitializationTimeOut);
    }
}

// The exchange is over only when the link has found "OK", whether it comes in one read or with the
// "O" at the end of one read and the "K" at the start of the next.
TEST_F(LinkToSim, ClosingExchangeEndsInClosed) {
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "split OK" : "whole OK");
        ResetRecord();
        SimOptions options;
        options.splitOk = split;
        StartSim(options);
        ConnectToReady();
        CapturedStdout captured;
        link.BeginClose();
        EXPECT_EQ(link.GetState(), ClosingConnection);
        EXPECT_TRUE(RunUntilState(Closed, 2000));
        captured.Take();
        EXPECT_TRUE(sim->HasStep("leave working mode"));
    }
}

TEST_F(LinkToSim, RepeatedBeginCloseStartsTheExchangeOver) {
    SimOptions options;
    // Without an answer to the close the link cannot reach Closed, so it stays in
    // ClosingConnection and keeps repeating "R".
    options.silentFrom = Stage::Close;
    StartSim(options);
    ConnectToReady();
    CapturedStdout captured;
    link.BeginClose();
    // Ten turns are well short of the 301 ms before the first "R", so the first attempt sends only
    // its wake-up. Every "R" counted below therefore belongs to the second one.
    Turns(10);
    link.BeginClose();
    Turns(1000);  // "R" again every 300 ms
    captured.Take();
    EXPECT_EQ(link.GetState(), ClosingConnection);
    // The single plain wake-up comes from the connect. The two in the working mode come from the
    // two BeginClose calls, which shows that the second call starts from the beginning again.
    EXPECT_EQ(sim->CountSteps("wake-up"), 1);
    EXPECT_EQ(sim->CountSteps("wake-up in the working mode"), 2);
    // "R" at 301, 602 and 903 ms after the second wake-up: the first takes
    // the device out of its working mode, the others repeat it.
    EXPECT_EQ(sim->CountSteps("leave working mode"), 1);
    EXPECT_EQ(sim->CountSteps("leave working mode again"), 2);
}

// The device hangs up while the link is Ready, and no turn runs before the frame is handed over,
// so it is the failing write that reveals the loss and not a read in Ready.
TEST_F(LinkToSim, DeviceGoneMidFrameGivesPacketSendFailure) {
    for (bool sampler : {false, true}) {
        SCOPED_TRACE(sampler ? "sampled frame" : "packed code");
        ResetRecord();
        SimOptions options;
        options.sampler = sampler;
        StartSim(options);
        ConnectToReady();
        sim->Hangup();
        CapturedStdout captured;
        if (sampler) {
            link.EncodeSampledPattern(ExpandPatternTo40(PressPattern(fmkey::A)), false);
            ASSERT_TRUE(link.StartTransmitting());
            // A sampled frame is written by the next step and needs this turn; a packed code is
            // written within SendPackedCode and needs none.
            Turn();
        } else {
            link.LoadPackedCode(PressPattern(fmkey::A));
            link.SendPackedCode();
        }
        const std::string out = captured.Take();
        EXPECT_EQ(link.GetState(), DeviceIoError);
        EXPECT_EQ(link.GetCondition(), PacketSendFailure);
        EXPECT_NE(out.find("Sent 0 bytes\n"), std::string::npos) << out;
        link.BeginClose();  // nothing leaves DeviceIoError but Connect and ResetLink
        EXPECT_EQ(link.GetState(), DeviceIoError);
    }
}

TEST_F(LinkToSim, FloodingDeviceKeepsMemoryBoundedAndLoopMoving) {
    SimOptions options;
    options.silentFrom = Stage::Version;
    StartSim(options);
    CapturedStdout captured;
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(RunUntilState(EnteringSampler, 3000));
    // Far more than one read takes; none of it forms a version reply.
    const Bytes noise(1 << 20, 'S');
    // A version reply is an 'S' and two digits, so this megabyte of 'S' offers a possible start at
    // every byte and completes none. The link may keep only the tail that could still grow into a
    // reply.
    sim->Inject(noise);
    std::size_t largest = 0;
    for (int i = 0; i < 200; ++i) {
        Turn();
        largest = std::max(largest, InfraredLinkTestAccess::ReplyBufferSize(link));
    }
    EXPECT_EQ(link.GetState(), EnteringSampler);
    // An unfinished version reply has at most two of its three bytes, so nothing longer needs to
    // be kept between steps.
    EXPECT_LE(largest, 2u);
    sim->Inject({'S', '4', '2'});
    // The 200 turns above and this wait together stay below the 3302 ms after which the state
    // would time out. The reply must also be found directly behind the noise, where the last of
    // many 'S' is the one that counts.
    ASSERT_TRUE(RunUntilState(FinalConfiguration, 2000));
    captured.Take();
    EXPECT_EQ(link.GetDeviceVersion(), "S42");
}

TEST_F(LinkToSim, FloodDuringSelfTestIsScannedInBoundedSpace) {
    SimOptions options;
    options.silentFrom = Stage::Model;
    StartSim(options);
    CapturedStdout captured;
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(RunUntilState(SelfTest, 3000));
    Bytes noise(200000, 'x');
    const std::string tail = "V12";  // a reply that completes in the next read
    // The noise ends in three of the four bytes of a model reply. They have to survive from one
    // read to the next while the 200000 bytes before them are dropped.
    noise.insert(noise.end(), tail.begin(), tail.end());
    sim->Inject(noise);
    std::size_t largest = 0;
    for (int i = 0; i < 100; ++i) {
        Turn();
        largest = std::max(largest, InfraredLinkTestAccess::ReplyBufferSize(link));
    }
    EXPECT_EQ(link.GetState(), SelfTest);
    // Three bytes is the longest unfinished model reply; keeping fewer would lose "V12", and
    // keeping more would let the noise pile up.
    EXPECT_LE(largest, 3u);
    // The one missing byte completes V123. The 100 turns before and the wait of 500 after it end
    // before SelfTest times out at 1002 ms.
    sim->Inject({'3'});
    ASSERT_TRUE(RunUntilState(EnteringSampler, 500));
    captured.Take();
    EXPECT_EQ(link.GetDeviceModel(), "V123");
}

}  // namespace
}  // namespace ombrix
