#include "irlink/infrared_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irlink/transmit_encoding.h"
#include "tests/irlink/link_test_access.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

using Access = InfraredLinkTestAccess;
using Bytes = std::vector<std::uint8_t>;

Bytes B(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

const std::string kBreakPress = "101010101010101001001010110101";

TEST(InfraredLink, StartsDisconnectedAndEmpty) {
    InfraredLink link;
    EXPECT_EQ(link.GetState(), Disconnected);
    EXPECT_EQ(link.GetCondition(), Ok);
    EXPECT_EQ(link.GetDeviceModel(), "");
    EXPECT_EQ(link.GetDeviceVersion(), "");
    EXPECT_FALSE(link.IsPackedCodeDevice());
    EXPECT_EQ(link.PendingCodeBytes(), 0);
    EXPECT_TRUE(link.CopyTrafficLog().empty());
}

TEST(InfraredLink, ConnectToPortThatCannotOpenStaysDisconnected) {
    InfraredLink link;
    for (std::int32_t port : {0, 32, -1}) {
        EXPECT_FALSE(link.Connect(port)) << port;
        EXPECT_EQ(link.GetState(), Disconnected);
        EXPECT_EQ(link.GetCondition(), Ok);
    }
    // Each attempt logs its disconnect record, nothing more.
    EXPECT_EQ(link.CopyTrafficLog(), B("DDDDDD"));
}

TEST(InfraredLink, DeviceNotFoundHoldsUntilReset) {
    InfraredLink link;
    link.MarkDeviceNotFound();
    EXPECT_EQ(link.GetState(), DeviceIoError);
    EXPECT_EQ(link.GetCondition(), DeviceNotFound);
    link.BeginClose();
    link.Step();
    EXPECT_EQ(link.GetState(), DeviceIoError);
    link.ResetLink();
    EXPECT_EQ(link.GetState(), Disconnected);
    EXPECT_EQ(link.GetCondition(), Ok);
}

TEST(InfraredLink, FramesOnlyLeaveFromReady) {
    InfraredLink link;
    link.LoadPackedCode(kBreakPress);
    ASSERT_EQ(link.PendingCodeBytes(), 4);
    link.SendPackedCode();  // Disconnected: nothing happens
    EXPECT_EQ(link.PendingCodeBytes(), 4);
    EXPECT_FALSE(link.StartTransmitting());
    EXPECT_EQ(link.GetState(), Disconnected);

    Access::ChangeState(link, Ready);
    link.ResetLink();
    EXPECT_EQ(link.PendingCodeBytes(), 0);
    Access::ChangeState(link, Ready);
    EXPECT_FALSE(link.StartTransmitting());  // nothing buffered
    EXPECT_EQ(link.GetState(), Ready);
}

// The link alone decides when it takes a code and in which frame form: one
// code in flight for the packed-code device (plus one loaded while "C" is
// awaited), one frame at a time for any other.
TEST(InfraredLink, HandOverTakesCodesInTheDevicesFormOnlyWhenItCan) {
    CapturedStdout captured;  // no port: the writes are dropped unseen
    const std::string kBreakRelease = "101001001010101001001010110101";
    struct Case {
        const char* model;
        const char* version;
        bool packed;
    };
    for (const Case& c : {Case{"A277", "S77", true}, Case{"A277", "S01", false}, Case{"", "", false}}) {
        SCOPED_TRACE(std::string(c.model) + "/" + c.version);
        InfraredLink link;
        Access::SetDevice(link, c.model, c.version);
        EXPECT_FALSE(link.HandOver(kBreakPress));  // Disconnected
        Access::ChangeState(link, Ready);
        EXPECT_FALSE(link.HandOver(""));
        EXPECT_EQ(link.GetState(), Ready);
        ASSERT_TRUE(link.CanTakeCode());
        ASSERT_TRUE(link.HandOver(kBreakPress));
        if (c.packed) {
            EXPECT_EQ(link.GetState(), AwaitingCompletion);  // written at once
            EXPECT_EQ(link.PendingCodeBytes(), 0);
            ASSERT_TRUE(link.HandOver(kBreakRelease));  // loaded for the "C"
            EXPECT_EQ(link.TransmitBuffer(), EncodePackedCode(kBreakRelease));
        } else {
            EXPECT_EQ(link.GetState(), Transmitting);
            EXPECT_EQ(link.TransmitBuffer(), EncodeSampledPattern(ExpandPatternTo40(kBreakPress), false));
            // A sampling device is never fed while "C" would be awaited.
            Access::ChangeState(link, AwaitingCompletion);
            Access::SetTransmitBuffer(link, {});
            EXPECT_FALSE(link.CanTakeCode());
        }
        const std::vector<std::uint8_t> held = link.TransmitBuffer();
        EXPECT_FALSE(link.CanTakeCode());
        EXPECT_FALSE(link.HandOver(kBreakPress));
        EXPECT_EQ(link.TransmitBuffer(), held);
    }
}

TEST(InfraredLink, ClosingWithoutPortKeepsTrying) {
    CapturedStdout captured;
    InfraredLink link;
    link.BeginClose();
    for (int i = 0; i < 5; ++i) link.Step();
    EXPECT_EQ(link.GetState(), ClosingConnection);
    EXPECT_EQ(captured.Take(), "");  // writes to a closed port are dropped silently
    EXPECT_TRUE(link.CopyTrafficLog().empty());
}

TEST(InfraredLink, StepReportsStatesOutsideTheTable) {
    InfraredLink link;
    CapturedStdout captured;
    for (std::int32_t value : {-1, 13, 7}) {
        Access::ForceState(link, value);
        link.Step();
    }
    EXPECT_EQ(captured.Take(),
              "Undefined state.\nUndefined state.\n");  // 7 is unused, not undefined
}

TEST(InfraredLink, DumpBytesShowsHexDecimalAndPrintables) {
    CapturedStdout captured;
    Access::DumpBytes(B("OK"));
    Access::DumpBytes({0x07, 0x20, 0x7F, 0xFF});
    Access::DumpBytes({});
    EXPECT_EQ(captured.Take(), "4f(79)'O'4b(75)'K'\n07(7)20(32)' '7f(127)'\x7f'ff(255)\n\n");
}

// "OK" is found inside one read or across the boundary of two consecutive reads.
TEST(InfraredLink, LooksForOkAcrossTwoReads) {
    struct Case {
        std::vector<std::string> chunks;
        bool found;
    };
    const Case cases[] = {
        {{"OK"}, true},           {{"xxOKxx"}, true},
        {{"xO", "Kx"}, true},     {{"O", "", "K"}, true},  // an empty read changes nothing
        {{"O", "xK"}, false},     {{"Ox", "K"}, false},
        {{"O", "x", "K"}, false},  // only the chunk just before counts
        {{"K", "O"}, false},
    };
    for (const Case& c : cases) {
        InfraredLink link;
        Access::ChangeState(link, Handshake);
        for (const std::string& chunk : c.chunks) Access::LookForOk(link, B(chunk), SelfTest);
        EXPECT_EQ(link.GetState() == SelfTest, c.found) << testing::PrintToString(c.chunks);
        EXPECT_LE(Access::ReplyBufferSize(link), 1u);
    }
}

TEST(InfraredLink, LookingForOkInDeviceIoErrorChangesNothing) {
    InfraredLink link;
    link.MarkDeviceNotFound();
    Access::LookForOk(link, B("OK"), Closed);
    EXPECT_EQ(link.GetState(), DeviceIoError);
}

}  // namespace
}  // namespace ombrix
