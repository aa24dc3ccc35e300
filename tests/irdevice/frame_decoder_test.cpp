/*
 * Checks that the decoder turns both forms of an infrared burst, four packed bytes or a list of
 * 16-bit run lengths, back into a key event. A packed code unpacks to 30 slots; run lengths unpack
 * to 40, which collapse to the same 30. Fixed BREAK bursts pin the numbers, malformed input pins
 * the refusals, and a last sweep feeds the output of the link's encoders to the decoder.
 */
#include "irdevice/frame_decoder.h"

#include <gtest/gtest.h>

#include "irlink/infrared_link.h"
#include "irlink/transmit_encoding.h"

namespace ombrix::irsim {
namespace {

// Pairs the link's transmit bytes into 16-bit values, high byte first, so 0x02 0x4C gives 588. The
// bound on i + 1 drops an odd last byte instead of reading past the end.
std::vector<std::uint16_t> Values(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint16_t> v;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        v.push_back(static_cast<std::uint16_t>(bytes[i] << 8 | bytes[i + 1]));
    return v;
}

TEST(FrameDecoder, PackedBreakCodes) {
    // Slots are packed lowest bit first: 0x52 gives 01001010, and 0x2B supplies just the last six
    // slots, 110101.
    const std::uint8_t press[4] = {0x55, 0x55, 0x52, 0x2B};
    const std::uint8_t release[4] = {0x25, 0x55, 0x52, 0x2B};
    EXPECT_EQ(PatternFromPackedCode(press), "101010101010101001001010110101");
    const DecodedFrame p = DecodePackedCode(press);
    ASSERT_TRUE(p.ok) << p.problem;
    EXPECT_EQ(p.event, (KeyEvent{1, fmkey::BREAK}));
    const DecodedFrame r = DecodePackedCode(release);
    ASSERT_TRUE(r.ok) << r.problem;
    EXPECT_EQ(r.event, (KeyEvent{0, fmkey::BREAK}));

    // 0x6B is 0x2B with bit 6 set. The 30 slots end at bit 5 of the last byte, so they still spell
    // BREAK, yet the stray bit must fail the code.
    const std::uint8_t highBits[4] = {0x55, 0x55, 0x52, 0x6B};
    EXPECT_FALSE(DecodePackedCode(highBits).ok);
    const std::uint8_t nothing[4] = {0, 0, 0, 0};
    EXPECT_FALSE(DecodePackedCode(nothing).ok);
}

TEST(FrameDecoder, SampledBreakPress) {
    // Runs alternate, ones first. A slot is slightly longer than 588 counts and the boundaries are
    // rounded down: slots 4 and 5 end at 2352 and 2941, which makes that one-slot run 589.
    const std::vector<std::uint16_t> values = {588, 588,  1176, 589,  588,  1176, 589,  588,   1176, 589,
                                               588, 1176, 589,  588,  1176, 1177, 1176, 1177,  1176, 588,
                                               589, 1176, 1177, 1176, 588,  588,  1177, 0xFFFF};
    std::string pattern40;
    std::string problem;
    ASSERT_TRUE(PatternFromSampleValues(values, &pattern40, &problem)) << problem;
    EXPECT_EQ(pattern40, "1011010010110100101100110011010011001011");
    const DecodedFrame d = DecodeSampleValues(values);
    ASSERT_TRUE(d.ok) << d.problem;
    EXPECT_EQ(d.event, (KeyEvent{1, fmkey::BREAK}));
}

TEST(FrameDecoder, SampledEdgeForms) {
    std::string pattern40;
    std::string problem;
    // A leading zero-length 1 run, and the end mark in place of the last 0 run.
    ASSERT_TRUE(PatternFromSampleValues({0, 588, 1176, 0xFFFF}, &pattern40, &problem)) << problem;
    // 588 and 1176 cover the first three slots, 011; the end mark stands for the other 37.
    EXPECT_EQ(pattern40, "0110" + std::string(36, '0'));
    ASSERT_TRUE(PatternFromSampleValues({23529, 0xFFFF}, &pattern40, &problem));
    EXPECT_EQ(pattern40, std::string(40, '1'));
    ASSERT_TRUE(PatternFromSampleValues({0, 0xFFFF}, &pattern40, &problem)) << problem;
    EXPECT_EQ(pattern40, std::string(40, '0'));

    // The 587 row keeps the right total for three slots, 1764, so a check of the sum alone would
    // let it through; its first boundary is what is off.
    const struct {
        std::vector<std::uint16_t> values;
        const char* why;
    } bad[] = {
        {{600, 0xFFFF}, "off the slot grid"},
        {{587, 589, 588, 0xFFFF}, "one count low where no '$' rule applies"},
        {{23529, 588, 0xFFFF, 0xFFFF}, "longer than 40 slots"},
        {{588, 588}, "no end mark"},
        {{588, 0xFFFF, 588, 0xFFFF}, "end mark inside"},
        {{588, 0, 588, 0xFFFF}, "empty run"},
        {{}, "nothing"},
    };
    for (const auto& b : bad) EXPECT_FALSE(PatternFromSampleValues(b.values, &pattern40, &problem)) << b.why;
}

// Only the exact encoding decodes: a run one count short or long at any
// boundary of a real burst is off, even with the total kept.
TEST(FrameDecoder, SampledFramesOneCountOffAreRejected) {
    const std::vector<std::uint16_t> exact =
        SampleValuesOfPattern("1011010010110100101100110011010011001011");
    ASSERT_EQ(exact.size(), 28u);
    EXPECT_TRUE(DecodeSampleValues(exact).ok);
    // Moves one inner boundary at a time by taking from a run what its neighbour gains. The bound
    // stops at the last pair of runs, so the end mark stays intact.
    for (std::size_t i = 0; i + 2 < exact.size(); ++i) {
        for (int delta : {-1, 1}) {
            std::vector<std::uint16_t> off = exact;
            off[i] = static_cast<std::uint16_t>(off[i] + delta);
            off[i + 1] = static_cast<std::uint16_t>(off[i + 1] - delta);
            EXPECT_FALSE(DecodeSampleValues(off).ok) << "value " << i << " by " << delta;
        }
    }
}

// The simulator's own encoder lowers a run whose low byte would be 0x24 and
// lengthens the next one.
TEST(FrameDecoder, OwnEncoderDodgesTheDollarByte) {
    // 71 slots come to 41764, which is 0xA324. The run drops to 41763 and the next grows from 588
    // to 589, so later boundaries stay in place.
    EXPECT_EQ(SampleValuesOfPattern(std::string(71, '1') + "01"),
              (std::vector<std::uint16_t>{41763, 589, 589, 0xFFFF}));
    EXPECT_EQ(SampleValuesOfPattern("0110"), (std::vector<std::uint16_t>{0, 588, 1176, 0xFFFF}));
    EXPECT_EQ(SampleValuesOfPattern(""), (std::vector<std::uint16_t>{0, 0xFFFF}));
}

TEST(FrameDecoder, DoubledSlotsMustMatch) {
    std::string pattern30;
    std::string problem;
    ASSERT_TRUE(CollapsePatternTo30("1011010010110100101100110011010011001011", &pattern30, &problem));
    EXPECT_EQ(pattern30, "101010101010101001001010110101");
    // Each group of four slots collapses to three, its last two being one slot sent twice: 1011
    // becomes 101. In 1010 those two differ, so the group has no 30-slot form.
    EXPECT_FALSE(CollapsePatternTo30("1010" + std::string(36, '0'), &pattern30, &problem));
    EXPECT_NE(problem.find("slot 3"), std::string::npos) << problem;
    EXPECT_FALSE(CollapsePatternTo30("101", &pattern30, &problem));
}

// Every key in both directions and both forms, encoded by the link's own
// encoders, decodes back to itself.
TEST(FrameDecoder, EveryKeyRoundTripsThroughBothForms) {
    InfraredLink link;
    for (Fm77avKey key = 1; key < kFm77avKeyCount; ++key) {
        for (std::uint8_t pressed : {std::uint8_t{1}, std::uint8_t{0}}) {
            const KeyEvent event{pressed, key};
            const std::string pattern = PatternForEvent(event);
            // Events without a pattern have nothing to encode and are passed over.
            if (pattern.empty()) continue;
            link.LoadPackedCode(pattern);
            const DecodedFrame packed = DecodePackedCode(link.TransmitBuffer().data());
            EXPECT_TRUE(packed.ok && packed.event == event) << Fm77avKeyNameOf(key) << " " << packed.problem;

            // The end mark has to follow the samples before decoding, since a list without one is
            // refused.
            link.EncodeSampledPattern(ExpandPatternTo40(pattern), false);
            link.TerminateSampleData();
            const DecodedFrame sampled = DecodeSampleValues(Values(link.TransmitBuffer()));
            EXPECT_TRUE(sampled.ok && sampled.event == event)
                << Fm77avKeyNameOf(key) << " " << sampled.problem;
        }
    }
}

}  // namespace
}  // namespace ombrix::irsim
