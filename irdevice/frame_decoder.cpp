/*
 * Decodes the two frame forms, packed code and sample values, into key events; both end in
 * DecodePattern, which looks the 30-slot pattern up in the key table. Sample values take a longer
 * way: run lengths become a 40-slot pattern, that pattern is encoded again and compared with what
 * came in, and then each group of four slots shrinks to three. A failed step leaves its reason in
 * problem, and nothing is kept between calls.
 */
#include "irdevice/frame_decoder.h"

#include <cstdio>

#include "irdevice/key_patterns.h"

namespace ombrix::irsim {
namespace {

constexpr int kSlots40 = 40;
constexpr std::int64_t kCountsPerSlotNumerator = 10000;  // one slot is 10000/17 counts
constexpr std::int64_t kCountsPerSlotDenominator = 17;
constexpr std::uint16_t kEndMark = 0xFFFF;

// Truncates, so slots 1 to 3 end at 588, 1176 and 1764 counts. Runs are measured between such
// boundaries, not as multiples of one rounded slot, so the rounding error does not add up over a
// burst.
std::int64_t CountsAtSlot(std::int64_t slot) {
    return slot * kCountsPerSlotNumerator / kCountsPerSlotDenominator;
}

// Nearest slot boundary to a running count.
std::int64_t NearestSlot(std::int64_t counts) {
    // Adding half the numerator rounds to nearest, which undoes the truncation in CountsAtSlot:
    // 588 counts give (9996 + 5000) / 10000 = 1.
    return (counts * kCountsPerSlotDenominator + kCountsPerSlotNumerator / 2) / kCountsPerSlotNumerator;
}

}  // namespace

std::string PatternFromPackedCode(const std::uint8_t code[4]) {
    std::string pattern(30, '0');
    for (int i = 0; i < 30; ++i) {
        if (code[i / 8] & (1u << (i % 8))) pattern[static_cast<std::size_t>(i)] = '1';
    }
    return pattern;
}

std::vector<std::uint16_t> SampleValuesOfPattern(const std::string& pattern) {
    // Run starts (the first 0 run first), then the end of the burst.
    std::vector<std::int64_t> slots;
    // Starting from '1' makes the first value the length of a 1 run. A pattern that opens with 0
    // gets a leading value of 0, so the levels still alternate from 1.
    char previous = '1';
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != previous) slots.push_back(static_cast<std::int64_t>(i));
        previous = pattern[i];
    }
    slots.push_back(static_cast<std::int64_t>(pattern.size()));
    std::vector<std::uint16_t> values;
    std::int64_t sum = 0;
    for (std::int64_t slot : slots) {
        std::int64_t d = CountsAtSlot(slot) - sum;
        if ((d & 0xFF) == 0x24) --d;  // the byte '$' never goes out as a low byte
        values.push_back(static_cast<std::uint16_t>(d));
        // The sum takes the lowered value, so a count taken off this run goes to the next one and
        // later boundaries stay in place.
        sum += d;
    }
    // Values go out in pairs. A pattern ending in 1 gives an odd count, so its last run keeps its
    // length and the mark follows; one ending in 0 has the length of its trailing run replaced by
    // the mark. So 110 becomes 1176, FFFF.
    if (values.size() % 2 != 0) {
        values.push_back(kEndMark);
    } else {
        values.back() = kEndMark;
    }
    return values;
}

bool PatternFromSampleValues(const std::vector<std::uint16_t>& values, std::string* pattern40,
                             std::string* problem) {
    pattern40->clear();
    if (values.empty() || values.back() != kEndMark || values.size() % 2 != 0) {
        *problem = "sample data does not end with a pair closed by FF FF";
        return false;
    }
    std::int64_t counts = 0;
    std::int64_t slot = 0;
    char level = '1';
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        if (values[i] == kEndMark) {
            *problem = "end mark FF FF inside the sample data";
            return false;
        }
        counts += values[i];
        const std::int64_t next = NearestSlot(counts);
        if (next > kSlots40) {
            *problem = "burst longer than 40 slots";
            return false;
        }
        // Only the first run may be empty, as a pattern that opens with 0 is encoded with a
        // leading value of 0.
        if (next < slot || (next == slot && i != 0)) {
            *problem = "empty run inside the burst";
            return false;
        }
        pattern40->append(static_cast<std::size_t>(next - slot), level);
        slot = next;
        level = level == '1' ? '0' : '1';
    }
    // The end mark stands for the trailing 0 run.
    pattern40->append(static_cast<std::size_t>(kSlots40 - slot), '0');
    // Only the exact encoding of this pattern is accepted: every run ends on
    // its slot boundary, one count early only where the '$' rule lowered it.
    const std::vector<std::uint16_t> exact = SampleValuesOfPattern(*pattern40);
    // Rounding alone would accept values almost half a slot off: 590 counts also land on slot 1,
    // but the encoding says 588, so the frame is refused here.
    if (exact != values) {
        std::size_t i = 0;
        while (i < exact.size() && i < values.size() && exact[i] == values[i]) ++i;
        char text[128];
        if (i < exact.size() && i < values.size()) {
            std::snprintf(text, sizeof text, "value %zu is %u counts, the encoding of its run is %u", i,
                          static_cast<unsigned>(values[i]), static_cast<unsigned>(exact[i]));
        } else {
            std::snprintf(text, sizeof text, "%zu values, the encoding of the burst has %zu", values.size(),
                          exact.size());
        }
        *problem = text;
        pattern40->clear();
        return false;
    }
    return true;
}

bool CollapsePatternTo30(const std::string& pattern40, std::string* pattern30, std::string* problem) {
    pattern30->clear();
    if (pattern40.size() != static_cast<std::size_t>(kSlots40)) {
        *problem = "pattern is not 40 slots long";
        return false;
    }
    for (std::size_t g = 0; g < 10; ++g) {
        const std::size_t base = g * 4;
        if (pattern40[base + 3] != pattern40[base + 2]) {
            char text[64];
            std::snprintf(text, sizeof text, "doubled slot %zu differs from slot %zu", base + 3, base + 2);
            *problem = text;
            return false;
        }
        pattern30->append(pattern40, base, 3);
    }
    return true;
}

DecodedFrame DecodePattern(const std::string& pattern30) {
    DecodedFrame out;
    out.pattern = pattern30;
    for (const SimKey& key : kSimKeys) {
        if (pattern30 == key.press) {
            out.ok = true;
            out.event = KeyEvent{1, key.code};
            return out;
        }
        // The table holds press patterns only, so the release pattern is derived anew for each
        // row.
        if (pattern30 == SimReleasePattern(key.press)) {
            out.ok = true;
            out.event = KeyEvent{0, key.code};
            return out;
        }
    }
    out.problem = "pattern " + pattern30 + " is no FM77AV key";
    return out;
}

DecodedFrame DecodePackedCode(const std::uint8_t code[4]) {
    DecodedFrame out = DecodePattern(PatternFromPackedCode(code));
    // The pattern covers 30 of the 32 bits, so the lookup cannot see the top two. The event and
    // pattern stay filled in on this failure; ok alone tells the caller.
    if (out.ok && (code[3] & 0xC0) != 0) {
        out.ok = false;
        out.problem = "bits 6 and 7 of the last code byte are set";
    }
    return out;
}

DecodedFrame DecodeSampleValues(const std::vector<std::uint16_t>& values) {
    DecodedFrame out;
    std::string pattern40;
    std::string pattern30;
    if (!PatternFromSampleValues(values, &pattern40, &out.problem)) return out;
    if (!CollapsePatternTo30(pattern40, &pattern30, &out.problem)) {
        // The collapsed pattern stops short of the faulty group, so the full 40 slots are
        // reported.
        out.pattern = pattern40;
        return out;
    }
    return DecodePattern(pattern30);
}

}  // namespace ombrix::irsim
