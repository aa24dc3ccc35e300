// The simulator's frame decoder on arbitrary frames: what it accepts is
// exactly the encoding of the key it reports.
#include "irdevice/frame_decoder.h"
#include "irdevice/key_patterns.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ombrix;

namespace {

// A release has no row of its own: its pattern is derived from the key's press pattern. A key
// missing from the table gives an empty string, which the sampled check below rejects.
std::string PatternOf(const KeyEvent& e) {
    for (const irsim::SimKey& k : irsim::kSimKeys) {
        if (k.code == e.key) return e.pressed ? std::string(k.press) : irsim::SimReleasePattern(k.press);
    }
    return std::string();
}

// Repeats the third character of each group of three, so "110100" becomes "11001000" and 30
// characters become 40; an incomplete last group is dropped.
std::string Stretch(const std::string& p30) {
    std::string out;
    for (std::size_t i = 0; i + 2 < p30.size(); i += 3) out += p30.substr(i, 3) + p30[i + 2];
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The decoder gets a bare pointer without a length, so four bytes must be there.
    if (size >= 4) {
        const irsim::DecodedFrame d = irsim::DecodePackedCode(data);
        if (d.ok) {
            const std::string p = PatternOf(d.event);
            fuzz::Require(irsim::PatternFromPackedCode(data) == p && (data[3] & 0xC0) == 0,
                          "exact packed code");
        }
    }
    std::vector<std::uint16_t> values;
    // The high byte comes first, so 02 4C becomes 0x024C; an odd last byte is left out.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        values.push_back(static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]));
    const irsim::DecodedFrame d = irsim::DecodeSampleValues(values);
    if (d.ok) {
        const std::string p = PatternOf(d.event);
        fuzz::Require(!p.empty(), "a key of the table");
        fuzz::Require(irsim::SampleValuesOfPattern(Stretch(p)) == values, "exact sampled encoding");
    }
    return 0;
}
