/*
 * Pins two encodings byte for byte: a 30-slot pattern packed into four bytes, and a pattern turned
 * into run lengths, stored as big-endian 16-bit counts and ended by 0xFFFF. The free functions
 * come first, with their console text collected through Captured. The last test takes the same
 * operations through InfraredLink, where they work on one transmit buffer, so each result depends
 * on the calls before it.
 */
#include "irlink/transmit_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "irlink/infrared_link.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// BREAK press pattern and its 40-slot stretched form.
const std::string kBreakPress = "101010101010101001001010110101";
// Differs from the press pattern only in slots 4 to 6, so only the first packed byte changes, from
// 0x55 to 0x25.
const std::string kBreakRelease = "101001001010101001001010110101";
const std::string kBreakStretched = "1011010010110100101100110011010011001011";

std::vector<std::uint16_t> Values(const Bytes& bytes) {
    std::vector<std::uint16_t> values;
    // Stopping at i + 1 leaves out an odd last byte instead of reading past the end.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        values.push_back(static_cast<std::uint16_t>(bytes[i] << 8 | bytes[i + 1]));
    }
    return values;
}

std::string Captured(const std::function<void()>& body) {
    CapturedStdout captured;
    body();
    // Text still held in the stdio buffer has to reach stdout before Take collects it.
    std::fflush(stdout);
    return captured.Take();
}

TEST(PackedCode, PacksSlotsLowBitFirst) {
    struct Case {
        std::string pattern;
        Bytes bytes;
    };
    // Slot n lands in bit n % 8 of byte n / 8: the release pattern starts 10100100, which sets
    // bits 0, 2 and 5 and gives 0x25.
    const Case cases[] = {
        {kBreakPress, {0x55, 0x55, 0x52, 0x2B}},
        {kBreakRelease, {0x25, 0x55, 0x52, 0x2B}},
        {std::string(30, '0'), {0x00, 0x00, 0x00, 0x00}},
        {std::string(30, '1'), {0xFF, 0xFF, 0xFF, 0x3F}},  // bits 6 and 7 of byte 3 stay clear
        {std::string(40, '1'), {0xFF, 0xFF, 0xFF, 0x3F}},  // only 30 slots are read
        {"1", {0x01, 0x00, 0x00, 0x00}},                   // a short text reads no further
        {"", {0x00, 0x00, 0x00, 0x00}},
        {"x1y1", {0x0A, 0x00, 0x00, 0x00}},  // anything but '1' is a clear bit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodePackedCode(c.pattern), c.bytes) << "pattern " << c.pattern;
    }
}

TEST(SampledPattern, BreakPressFrame) {
    const Bytes bytes = EncodeSampledPattern(kBreakStretched, false);
    // One slot is about 588.235 counts. Run boundaries are cut to whole counts and then
    // subtracted, so the fractions never add up to a drift: four slots end at 2352 and five at
    // 2941, which makes that one-slot run 589 rather than 588. The 27 runs are an odd number, so
    // the end mark is appended as value 28.
    const std::vector<std::uint16_t> expected = {
        588,  588,  1176, 589,  588,  1176, 589, 588,  1176, 589,  588, 1176, 589,  588,
        1176, 1177, 1176, 1177, 1176, 588,  589, 1176, 1177, 1176, 588, 588,  1177, 0xFFFF,
    };
    EXPECT_EQ(Values(bytes), expected);
    ASSERT_EQ(bytes.size(), 56u);

    // With one byte put in front, each 16-bit value starts at an odd offset of the frame.
    Bytes frame = {0x03};
    frame.insert(frame.end(), bytes.begin(), bytes.end());
    ASSERT_EQ(frame.size(), 57u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 9),
              (Bytes{0x03, 0x02, 0x4C, 0x02, 0x4C, 0x04, 0x98, 0x02, 0x4D}));
    EXPECT_EQ(Bytes(frame.end() - 4, frame.end()), (Bytes{0x04, 0x99, 0xFF, 0xFF}));
}

TEST(SampledPattern, SmallPatterns) {
    struct Case {
        std::string pattern;
        Bytes bytes;
    };
    // Values alternate between 1-runs and 0-runs, starting with a 1-run, so a pattern that opens
    // with 0 needs a leading zero. An even list ends in a 0-run, which the end mark overwrites; an
    // odd list ends in a 1-run, which must be kept, so the mark is added after it.
    const Case cases[] = {
        {std::string(40, '1'), {0x5B, 0xE9, 0xFF, 0xFF}},            // 23529, end
        {"0110", {0x00, 0x00, 0x02, 0x4C, 0x04, 0x98, 0xFF, 0xFF}},  // zero-length 1-run first
        {"", {0x00, 0x00, 0xFF, 0xFF}},                              // the single time 0
        {"10", {0x02, 0x4C, 0xFF, 0xFF}},                            // trailing 0-run dropped
        {"101", {0x02, 0x4C, 0x02, 0x4C, 0x02, 0x4C, 0xFF, 0xFF}},   // odd list gets the mark
        {std::string(40, '0'), {0x00, 0x00, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        std::string out;
        Bytes bytes;
        out = Captured([&] { bytes = EncodeSampledPattern(c.pattern, false); });
        EXPECT_EQ(bytes, c.bytes) << "pattern " << c.pattern;
        EXPECT_EQ(out, "") << "pattern " << c.pattern;
    }
}

// The 71 slots come to 41764 counts, or 0xA324, whose low byte is '$' (0x24). One count moves to
// the following run, giving 41763 and 589 instead of 41764 and 588, so the later boundaries stay
// where they were.
TEST(SampledPattern, DollarLowByteIsShiftedToTheNextRun) {
    const std::string pattern = std::string(71, '1') + "01";
    Bytes bytes;
    const std::string out = Captured([&] { bytes = EncodeSampledPattern(pattern, false); });
    EXPECT_EQ(out, "Adjust for '$'!\n");
    EXPECT_EQ(Values(bytes), (std::vector<std::uint16_t>{41763, 589, 589, 0xFFFF}));
}

TEST(SampledPattern, DumpPrintsTimesDurationsAndValues) {
    const std::string out = Captured([] { EncodeSampledPattern("0110", true); });
    // The lines show the run boundaries at 100 units a slot, the run lengths in counts, and the
    // stored values with the last 0-run replaced by the end mark. The total leaves out the mark
    // and the run it replaced: 0 + 588 + 1176 = 1764.
    EXPECT_EQ(out,
              "0.000000 100.000000 300.000000 400.000000 \n"
              "0 588 1176 588 \n"
              "    0   588  1176 65535 \n"
              "1764 counts\n");
}

TEST(TerminateSampleData, CutsAtFirstEndMarkOrAppendsOne) {
    struct Case {
        Bytes in;
        Bytes out;
    };
    const Case cases[] = {
        {{0x02, 0x4C, 0xFF, 0xFF, 0x04, 0x98, 0xFF, 0xFF}, {0x02, 0x4C, 0xFF, 0xFF}},
        {{0x02, 0x4C, 0x04}, {0x02, 0x4C, 0xFF, 0xFF}},
        {{0x02, 0x4C, 0xFF, 0xFF}, {0x02, 0x4C, 0xFF, 0xFF}},
        {{0x02, 0x4C, 0x04, 0x98}, {0x02, 0x4C, 0x04, 0x98, 0xFF, 0xFF}},
        {{}, {0xFF, 0xFF}},
        {{0x07}, {0xFF, 0xFF}},
        {{0xFF}, {0xFF, 0xFF}},
        {{0xFF, 0xFF}, {0xFF, 0xFF}},
        {{0xFF, 0xFF, 0xFF}, {0xFF, 0xFF}},
        {{0xFF, 0xFF, 0x01, 0x02}, {0xFF, 0xFF}},
        {{0x01, 0xFF, 0xFF, 0x02}, {0x01, 0xFF, 0xFF, 0x02, 0xFF, 0xFF}},  // pairs at even offsets only
    };
    for (const Case& c : cases) {
        Bytes buffer = c.in;
        TerminateSampleData(buffer);
        EXPECT_EQ(buffer, c.out) << "input of " << c.in.size() << " bytes";
    }

    // The encoder's output already ends in a mark, so terminating it again must change nothing.
    Bytes encoded = EncodeSampledPattern(kBreakStretched, false);
    const Bytes before = encoded;
    TerminateSampleData(encoded);
    EXPECT_EQ(encoded, before);
}

TEST(PrintSampleData, TwelveValuesALineThenTheTotal) {
    Bytes buffer;
    // The values 1 to 12 fill exactly one line and add up to 78; with 23529 that makes the
    // expected 23607, to which the end mark and the stray byte add nothing.
    for (int v = 1; v <= 12; ++v) buffer.insert(buffer.end(), {0x00, static_cast<std::uint8_t>(v)});
    buffer.insert(buffer.end(), {0x5B, 0xE9, 0xFF, 0xFF, 0x07});  // 23529, end mark, stray odd byte
    const std::string out = Captured([&] { PrintSampleData(buffer); });
    EXPECT_EQ(out,
              "    1     2     3     4     5     6     7     8     9    10    11    12 \n"
              "23529 65535 \n"
              "23607 counts\n");

    // An empty buffer still prints its line break and a zero total.
    EXPECT_EQ(Captured([] { PrintSampleData({}); }), "\n0 counts\n");
}

TEST(LinkTransmitBuffer, EachEncodingReplacesTheWholeBuffer) {
    InfraredLink link;
    link.EncodeSampledPattern(kBreakStretched, false);
    EXPECT_EQ(link.PendingCodeBytes(), 56);
    // A shorter result after the 56-byte one would show any bytes left over from before.
    link.EncodeSampledPattern(std::string(40, '1'), false);
    EXPECT_EQ(link.TransmitBuffer(), (Bytes{0x5B, 0xE9, 0xFF, 0xFF}));
    link.LoadPackedCode(kBreakPress);
    EXPECT_EQ(link.TransmitBuffer(), (Bytes{0x55, 0x55, 0x52, 0x2B}));
    link.EncodeSampledPattern("", false);
    EXPECT_EQ(link.TransmitBuffer(), (Bytes{0x00, 0x00, 0xFF, 0xFF}));

    link.TerminateSampleData();
    EXPECT_EQ(link.TransmitBuffer(), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(Captured([&] { link.PrintSampleData(); }), "    0 65535 \n0 counts\n");

    // Packed code carries no end mark, so terminating it appends one and the four bytes become
    // six.
    link.LoadPackedCode(kBreakRelease);
    link.TerminateSampleData();
    EXPECT_EQ(link.TransmitBuffer(), (Bytes{0x25, 0x55, 0x52, 0x2B, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace ombrix
