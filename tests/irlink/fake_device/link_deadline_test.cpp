// The link stepped as a sleeping main loop steps it: only at its NextDeadline,
// or at once when a reply waits. Wherever it waits on time, a step one tick
// before the deadline must change nothing, and a step at it must act and then
// wait again or move on; where it has no deadline, a minute later a step
// still changes nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "tests/irlink/link_test_access.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/fake_serial_device.h"

namespace ombrix {
namespace {

using Access = InfraredLinkTestAccess;
using fuzz::Wire;

const std::string kBreakPress = "101010101010101001001010110101";
const std::string kBreakRelease = "101010101010101001001010110111";
constexpr std::uint8_t kPackedCode = 0x81;

// A device that answers each command byte with its row, in the same write.
class SleepingLink : public ::testing::Test {
protected:
    void SetUp() override {
        Wire() = fuzz::FakeWire{};
        Wire().onWrite = [this](const std::vector<std::uint8_t>& bytes) {
            for (std::uint8_t b : bytes) {
                const auto reply = replies.find(b);
                if (reply != replies.end())
                    Wire().toHost.insert(Wire().toHost.end(), reply->second.begin(), reply->second.end());
            }
        };
    }
    void TearDown() override { Wire() = fuzz::FakeWire{}; }

    auto Snapshot() const { return std::make_tuple(Access::Progress(link), Wire().writes.size()); }

    // One wake of the loop: for a waiting reply at once, else at the deadline.
    void Wake() {
        SCOPED_TRACE(::testing::Message() << "state " << link.GetState());
        if (!Wire().toHost.empty()) {
            link.Step();
            return;
        }
        const ClockTicks due = link.NextDeadline();
        ASSERT_NE(due, kNever) << "no deadline";
        if (due > ClockNow()) {
            clock->Set(due - 1);
            const auto before = Snapshot();
            link.Step();
            ASSERT_EQ(Snapshot(), before) << "acted before its deadline";
            clock->Set(due);
        }
        const auto before = Snapshot();
        const LinkState state = link.GetState();
        link.Step();
        ASSERT_NE(Snapshot(), before) << "did nothing at its deadline";
        if (link.GetState() == state) {
            ASSERT_GT(link.NextDeadline(), ClockNow()) << "acts again at once";
        }
    }
    void SleepUntil(LinkState state) {
        for (int i = 0; i < 50 && link.GetState() != state && !HasFatalFailure(); ++i) Wake();
        ASSERT_EQ(link.GetState(), state);
    }
    void ExpectNoDeadline() {
        SCOPED_TRACE(::testing::Message() << "state " << link.GetState());
        EXPECT_EQ(link.NextDeadline(), kNever);
        const auto before = Snapshot();
        clock->AdvanceMilliseconds(60000);
        link.Step();
        EXPECT_EQ(Snapshot(), before) << "acted without a deadline";
    }

    ScopedManualClock clock{5 * kTicksPerMillisecond};
    CapturedStdout console;
    InfraredLink link;
    std::map<std::uint8_t, std::string> replies = {
        {'R', "OK"}, {'V', "A277"}, {'S', "S77"}, {kPackedCode, "C"}};
};

TEST_F(SleepingLink, FromConnectThroughACodeToTheClose) {
    ASSERT_TRUE(link.Connect(3));
    SleepUntil(Ready);
    ExpectNoDeadline();
    ASSERT_TRUE(link.HandOver(kBreakPress));
    SleepUntil(Ready);  // on its "C"

    replies.erase('R');  // the close is confirmed on the third "R" only
    link.BeginClose();
    for (int wake = 0; wake < 3; ++wake) ASSERT_NO_FATAL_FAILURE(Wake());
    EXPECT_EQ(link.GetState(), ClosingConnection);
    replies['R'] = "OK";
    SleepUntil(Closed);
    ExpectNoDeadline();
}

TEST_F(SleepingLink, ASamplingDeviceWritesItsFrameAtTheNextStep) {
    replies['V'] = "V123";
    replies['S'] = "S01";
    ASSERT_TRUE(link.Connect(3));
    SleepUntil(Ready);
    ASSERT_TRUE(link.HandOver(kBreakPress));
    EXPECT_EQ(link.GetState(), Transmitting);
    SleepUntil(Ready);
    EXPECT_EQ(link.CodesTaken(), 1u);
}

// Each awaited reply left out: the wait ends at its limit, named on the console.
TEST_F(SleepingLink, EachSilenceEndsAtItsLimit) {
    const struct {
        std::uint8_t silent;
        LinkCondition condition;
        const char* line;
    } cases[] = {
        {'R', InitializationTimeOut, "No \"OK\" from the device within 1000 ms.\n"},
        {'V', InitializationTimeOut, "No model reply from the device within 1000 ms.\n"},
        {'S', InitializationTimeOut, "No version reply from the device within 3000 ms.\n"},
        {kPackedCode, PacketSendFailure, "No \"C\" from the device within 1000 ms.\n"},
    };
    const auto answering = replies;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "silent " << static_cast<int>(c.silent));
        replies = answering;
        replies.erase(c.silent);
        ASSERT_TRUE(link.Connect(3));
        if (c.silent == kPackedCode) {
            SleepUntil(Ready);
            ASSERT_TRUE(link.HandOver(kBreakPress));
        }
        console.Take();
        console.Begin();
        SleepUntil(DeviceIoError);
        EXPECT_EQ(link.GetCondition(), c.condition);
        EXPECT_NE(console.Take().find(c.line), std::string::npos) << c.line;
        console.Begin();
        ExpectNoDeadline();
    }
}

// The link to close behind a second code: that code waits up to 2 s for
// the first "C" (a late one costs less than giving the code up); then its
// own "C" has the usual limit, and the close follows whether or not that
// "C" comes. Without the first "C" the loaded code is dropped at 2 s and
// the first counts as unconfirmed until a "C" comes during the close.
TEST_F(SleepingLink, ACodeLoadedBehindACloseWaitsTwoSecondsForItsC) {
    for (const bool firstConfirmed : {true, false}) {
        SCOPED_TRACE(firstConfirmed ? "the first C comes" : "no C");
        link.ResetLink();
        replies.erase(kPackedCode);
        ASSERT_TRUE(link.Connect(3));
        SleepUntil(Ready);
        const std::uint64_t taken = link.CodesTaken();
        ASSERT_TRUE(link.HandOver(kBreakPress));
        const ClockTicks written = ClockNow();
        ASSERT_TRUE(link.HandOver(kBreakRelease));
        link.BeginClose();
        EXPECT_EQ(link.NextDeadline(), WhenMoreThan(written, 2000));
        EXPECT_EQ(link.GetState(), AwaitingCompletion);
        console.Take();
        console.Begin();
        if (firstConfirmed) {
            clock->AdvanceMilliseconds(1500);
            Wire().toHost.push_back('C');
            ASSERT_NO_FATAL_FAILURE(Wake());
            EXPECT_EQ(link.CodesTaken(), taken + 2);
        }
        SleepUntil(ClosingConnection);
        EXPECT_NE(console.Take().find("No completion for the last code; closing anyway.\n"),
                  std::string::npos);
        EXPECT_EQ(link.CodesTaken(), taken + (firstConfirmed ? 2 : 1));
        EXPECT_EQ(link.PendingCodeBytes(), 0);
        EXPECT_TRUE(link.CodeUnconfirmed());
        console.Begin();
        if (!firstConfirmed) Wire().toHost.push_back('C');  // late, during the close
        SleepUntil(Closed);
        EXPECT_EQ(link.CodeUnconfirmed(), firstConfirmed);
    }
}

}  // namespace
}  // namespace ombrix
