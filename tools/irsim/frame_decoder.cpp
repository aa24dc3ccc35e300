#include "tools/irsim/frame_decoder.h"

#include <cstdio>

namespace ombrix::irsim {
namespace {

constexpr int kSlots40 = 40;
constexpr std::int64_t kCountsPerSlotNumerator = 10000;  // one slot is 10000/17 counts
constexpr std::int64_t kCountsPerSlotDenominator = 17;
constexpr std::uint16_t kEndMark = 0xFFFF;

// Rounds down from the exact boundary: slots 1, 2 and 3 end at 588, 1176 and 1764 counts. Callers
// pass the slot counted from the start of the burst, so the rounding does not add up over the
// runs.
std::int64_t CountsAtSlot(std::int64_t slot) {
    return slot * kCountsPerSlotNumerator / kCountsPerSlotDenominator;
}

// Nearest slot boundary to a running count. The host may lower a duration by
// one count to avoid the byte 0x24 (and lengthen the next one), so a count
// one below the boundary is on the grid too.
bool SlotOfCount(std::int64_t counts, std::int64_t* slot) {
    const std::int64_t nearest =
        (counts * kCountsPerSlotDenominator + kCountsPerSlotNumerator / 2) / kCountsPerSlotNumerator;
    const std::int64_t off = CountsAtSlot(nearest) - counts;
    *slot = nearest;
    return off == 0 || off == 1;
}

}  // namespace

std::string PatternFromPackedCode(const std::uint8_t code[4]) {
    std::string pattern(30, '0');
    for (int i = 0; i < 30; ++i) {
        // The lowest bit comes first: a first byte of 0x05 sets slots 0 and 2. Slot 29 is bit 5 of
        // the last byte, so its bits 6 and 7 are not looked at here; DecodePackedCode checks them.
        if (code[i / 8] & (1u << (i % 8))) pattern[static_cast<std::size_t>(i)] = '1';
    }
    return pattern;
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
        std::int64_t next = 0;
        if (!SlotOfCount(counts, &next)) {
            char text[96];
            std::snprintf(text, sizeof text, "run %zu ends at %lld counts, off the slot grid", i,
                          static_cast<long long>(counts));
            *problem = text;
            return false;
        }
        if (next > kSlots40) {
            *problem = "burst longer than 40 slots";
            return false;
        }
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
        // The fourth slot of a group must repeat the third: "1011" becomes "101", while "1010" is
        // refused.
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
    // Built once: the 100 press and 100 release patterns.
    struct Row {
        std::string pattern;
        KeyEvent event;
    };
    static const std::vector<Row> rows = [] {
        std::vector<Row> r;
        for (Fm77avKey k = 1; k < kFm77avKeyCount; ++k) {
            r.push_back({PressPattern(k), KeyEvent{1, k}});
            r.push_back({ReleasePattern(k), KeyEvent{0, k}});
        }
        return r;
    }();
    DecodedFrame out;
    out.pattern = pattern30;
    for (const Row& row : rows) {
        if (!row.pattern.empty() && row.pattern == pattern30) {
            out.ok = true;
            out.event = row.event;
            return out;
        }
    }
    out.problem = "pattern " + pattern30 + " is no FM77AV key";
    return out;
}

DecodedFrame DecodePackedCode(const std::uint8_t code[4]) {
    DecodedFrame out = DecodePattern(PatternFromPackedCode(code));
    // Tested only after a match, so that an unknown pattern keeps its own problem text. The event
    // and pattern stay filled in although ok is now false.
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
        // Here the pattern has 40 slots, since no 30-slot form exists to report.
        out.pattern = pattern40;
        return out;
    }
    return DecodePattern(pattern30);
}

}  // namespace ombrix::irsim
