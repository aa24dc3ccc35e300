// Key-name, character and romaji look-ups, and the encoders, on arbitrary
// buffers; the sampled encoding is compared with the simulator's own.
#include <string>

#include "irdevice/frame_decoder.h"
#include "irlink/transmit_encoding.h"
#include "keyboard/translation.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ombrix;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietConsole();
    return 0;
}

// The first byte modulo 6 picks the look-up or encoder, and what follows is its argument: 08 41
// runs case 2 on "A". An empty input reads as 0 and runs case 0 on an empty text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint32_t what = in.Below(6);
    // Takes what the choice above left over, so it has to come after it.
    std::vector<std::uint8_t> rest = in.Rest();
    const std::string text(rest.begin(), rest.end());
    switch (what) {
        case 0: {
            const Fm77avKey k = KeyNameToCode(text.c_str());
            fuzz::Require(k >= 0 && k <= 100, "key code in range");
            // The text may hold zero bytes, where the c_str() form above ends; these two forms are
            // given the full length.
            fuzz::Require(KeyNameToCode(text.data(), text.size()) == KeyNameToCode(std::string_view(text)),
                          "both length forms agree");
            break;
        }
        case 1:
            // Unsigned, so bytes from 0x80 up arrive as 128 to 255 and not as negative characters.
            for (unsigned char ch : text) {
                const KeyStroke s = CharToKey(ch);
                fuzz::Require(s.key >= 0 && s.key <= 100, "stroke key in range");
            }
            break;
        case 2: {
            // The result has no invariant to check; the call only has to survive the text.
            const RomajiRow row = RomajiLookup(text.c_str());
            (void)row;
            break;
        }
        case 3: {
            // Works on a copy, because the printer below is to get the raw bytes, which may be
            // empty, odd in number or without an end mark.
            std::vector<std::uint8_t> buffer = rest;
            TerminateSampleData(buffer);
            fuzz::Require(buffer.size() >= 2 && buffer.size() % 2 == 0, "whole values");
            fuzz::Require(buffer[buffer.size() - 2] == 0xFF && buffer.back() == 0xFF, "ends with FF FF");
            // Steps by whole values and stops before the last one: in 12 FF FF 34 FF FF the first
            // two FF belong to different values and are no mark.
            for (std::size_t i = 0; i + 2 < buffer.size(); i += 2)
                fuzz::Require(!(buffer[i] == 0xFF && buffer[i + 1] == 0xFF), "one end mark");
            std::vector<std::uint8_t> again = buffer;
            TerminateSampleData(again);
            fuzz::Require(again == buffer, "terminated data stays unchanged");
            PrintSampleData(rest);
            break;
        }
        case 4: {
            const std::vector<std::uint8_t> packed = EncodePackedCode(text);
            fuzz::Require(packed.size() == 4 && (packed[3] & 0xC0) == 0, "four bytes, top bits clear");
            break;
        }
        case 5: {
            // Terminated before the comparison, since the simulator's values include the end mark.
            // Texts over 40 characters are encoded and terminated but not compared.
            std::vector<std::uint8_t> sampled = EncodeSampledPattern(text, false);
            TerminateSampleData(sampled);
            if (text.size() <= 40) {
                std::vector<std::uint8_t> expected;
                for (std::uint16_t v : irsim::SampleValuesOfPattern(text)) {
                    expected.push_back(static_cast<std::uint8_t>(v >> 8));
                    expected.push_back(static_cast<std::uint8_t>(v));
                }
                fuzz::Require(sampled == expected, "sampled encoding as the device decodes it");
            }
            break;
        }
    }
    return 0;
}
