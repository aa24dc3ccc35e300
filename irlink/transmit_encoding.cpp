/*
 * Turns a string of '1' and '0' slots into bytes for the link, either packed as bits or as run
 * lengths. For the run form, the pattern becomes run end times, then durations in device counts,
 * then byte pairs closed by the end mark. The functions share no state, and the encoders do not
 * call the expansion to 40 slots themselves.
 */
#include "irlink/transmit_encoding.h"

#include <cstddef>
#include <cstdio>

namespace ombrix {

namespace {

constexpr std::size_t kPackedSlots = 30;
constexpr std::size_t kPackedBytes = 4;
constexpr std::int64_t kUnitsPerSlot = 100;
constexpr double kUnitsPerCount = 0.17;
constexpr std::uint8_t kDollar = 0x24;  // the link refuses frames holding it
constexpr std::size_t kValuesPerLine = 12;

// Returns the end time of each run, taking the slot before the pattern as '1'. A pattern that
// starts with '0' thus gets a zero-length 1-run first, which keeps the pair order: "0011" gives 0,
// 200, 400.
std::vector<std::int64_t> RunBoundaries(const std::string& pattern) {
    std::vector<std::int64_t> times;
    char previous = '1';
    std::int64_t time = 0;
    for (char c : pattern) {
        if (c != previous) times.push_back(time);
        time += kUnitsPerSlot;
        previous = c;
    }
    times.push_back(time);
    return times;
}

}  // namespace

std::string ExpandPatternTo40(const std::string& pattern) {
    // Groups of three slots; a short last group (never in the table) also has
    // its last slot doubled.
    std::string stretched;
    // The extra 3 covers a short last group: 5 slots become 4 + 3 = 7.
    stretched.reserve(pattern.size() / 3 * 4 + 3);
    for (std::size_t i = 0; i < pattern.size(); i += 3) {
        const std::size_t end = i + 3 < pattern.size() ? i + 3 : pattern.size();
        stretched.append(pattern, i, end - i);
        stretched.push_back(pattern[end - 1]);
    }
    return stretched;
}

std::vector<std::uint8_t> EncodePackedCode(const std::string& pattern) {
    std::vector<std::uint8_t> bytes(kPackedBytes, 0);
    // Slots missing from a short pattern stay 0. Slot 10 sets bit 2 of byte 1.
    for (std::size_t i = 0; i < kPackedSlots && i < pattern.size(); ++i) {
        if (pattern[i] == '1') bytes[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    return bytes;
}

std::vector<std::uint8_t> EncodeSampledPattern(const std::string& pattern, bool dump) {
    const std::vector<std::int64_t> times = RunBoundaries(pattern);
    if (dump) {
        for (std::int64_t t : times) std::printf("%lf ", static_cast<double>(t));
        std::printf("\n");
    }

    // Each duration is taken against the running sum, so rounding never drifts
    // and a count taken away for '$' is given back to the next run.
    std::vector<std::uint16_t> values;
    std::int64_t sum = 0;
    for (std::int64_t t : times) {
        // Five alternating single slots give 588 four times, then 589.
        std::int64_t duration = static_cast<std::int64_t>(static_cast<double>(t) / kUnitsPerCount) - sum;
        if ((duration & 0xFF) == kDollar) {
            std::printf("Adjust for '$'!\n");
            // 548 (0x224) goes out as 547, and sum then lags by one count.
            --duration;
        }
        if (dump) std::printf("%d ", static_cast<int>(duration));
        values.push_back(static_cast<std::uint16_t>(duration));
        sum += duration;
    }
    if (dump) std::printf("\n");

    // An odd count ends in a 1-run, so the mark completes its pair; an even count ends in a 0-run,
    // which the mark overwrites. RunBoundaries adds a final time even for an empty pattern, so
    // values is not empty here.
    if (values.size() % 2 != 0) {
        values.push_back(kSampleEndMark);
    } else {
        values.back() = kSampleEndMark;
    }

    std::vector<std::uint8_t> bytes;
    bytes.reserve(values.size() * 2);
    for (std::uint16_t v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    if (dump) PrintSampleData(bytes);
    return bytes;
}

void TerminateSampleData(std::vector<std::uint8_t>& buffer) {
    if (buffer.size() % 2 != 0) buffer.pop_back();
    // Moves by whole values, so 12 FF FF 34 holds no mark. The last pair is left to the check
    // below, as nothing follows it to cut.
    for (std::size_t i = 0; i + 2 < buffer.size(); i += 2) {
        if (buffer[i] == 0xFF && buffer[i + 1] == 0xFF) {
            buffer.resize(i + 2);
            return;
        }
    }
    const std::size_t n = buffer.size();
    if (n >= 2 && buffer[n - 2] == 0xFF && buffer[n - 1] == 0xFF) return;
    buffer.push_back(0xFF);
    buffer.push_back(0xFF);
}

void PrintSampleData(const std::vector<std::uint8_t>& buffer) {
    std::int64_t total = 0;
    std::size_t printed = 0;
    for (std::size_t i = 0; i + 1 < buffer.size(); i += 2) {
        const unsigned value = (static_cast<unsigned>(buffer[i]) << 8) | buffer[i + 1];
        std::printf("%5d ", static_cast<int>(value));
        if (++printed % kValuesPerLine == 0) std::printf("\n");
        // The mark is printed as 65535 but is no duration.
        if (value != kSampleEndMark) total += value;
    }
    std::printf("\n");
    std::printf("%d counts\n", static_cast<int>(total));
}

}  // namespace ombrix
