/*
 * Turns fuzzer bytes into bounded choices, aborts on a broken invariant and plays the device end
 * of the fake wire. The device reads the host's bytes from its own position in the shared wire,
 * gathers them into frames and keeps the decoded key events, which can then be replayed to see
 * what stayed down. Position, parse state and partial frame last between calls, so a frame may
 * arrive in pieces.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "irdevice/frame_decoder.h"

namespace ombrix::fuzz {

// Only stdout is redirected; the message of a failed check goes to stderr and stays visible.
void QuietConsole() {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

std::vector<std::uint8_t> Input::Bytes(std::size_t n) {
    std::vector<std::uint8_t> out;
    while (n-- > 0 && !Empty()) out.push_back(Byte());
    return out;
}

// The position never passes the size, so the difference cannot wrap; a spent input gives an empty
// vector.
std::vector<std::uint8_t> Input::Rest() {
    return Bytes(size_ - pos_);
}

// Starting at the current end of the host's bytes skips the start-up dialogue, which would
// otherwise be parsed as frames.
WireDevice::WireDevice(bool packed) : packed_(packed), read_(Wire().fromHost.size()) {}

void WireDevice::Serve() {
    FakeWire& wire = Wire();
    for (; read_ < wire.fromHost.size(); ++read_) {
        const std::uint8_t b = wire.fromHost[read_];
        switch (parse_) {
            case Parse::Command:
                if (b == 0x81) parse_ = Parse::Packed;
                if (b == 0x03) parse_ = Parse::Sampled;
                // An unknown byte is counted and the state stays at Command, so the next byte is
                // tried as a command.
                if (b != 0x81 && b != 0x03) ++badFrames_;
                frame_.clear();
                break;
            case Parse::Packed:
                frame_.push_back(b);
                if (frame_.size() == 4) {
                    parse_ = Parse::Command;
                    const irsim::DecodedFrame d = irsim::DecodePackedCode(frame_.data());
                    if (d.ok && packed_) events_.push_back(d.event);
                    if (!d.ok || !packed_) ++badFrames_;
                    // Sent even for a frame that failed to decode.
                    if (packed_) wire.toHost.push_back('C');
                }
                break;
            case Parse::Sampled:
                frame_.push_back(b);
                // The even size keeps an FF FF that straddles two values, as in 02 FF FF 4C, from
                // ending the frame.
                if (frame_.size() % 2 == 0 && frame_[frame_.size() - 2] == 0xFF && frame_.back() == 0xFF) {
                    parse_ = Parse::Command;
                    std::vector<std::uint16_t> values;
                    for (std::size_t i = 0; i + 1 < frame_.size(); i += 2)
                        values.push_back(static_cast<std::uint16_t>(frame_[i] << 8 | frame_[i + 1]));
                    const irsim::DecodedFrame d = irsim::DecodeSampleValues(values);
                    if (d.ok && !packed_) events_.push_back(d.event);
                    if (!d.ok || packed_) ++badFrames_;
                    if (packed_) wire.toHost.push_back('C');
                }
                break;
        }
    }
}

// Repeated presses count once and releasing a key that is up changes nothing: press 5, press 5,
// release 5 gives 0.
std::int32_t KeysLeftDown(const std::vector<KeyEvent>& events) {
    std::set<Fm77avKey> down;
    for (const KeyEvent& e : events) {
        if (e.key < 1 || e.key > 100) return -1;
        if (e.pressed) {
            down.insert(e.key);
        } else {
            down.erase(e.key);
        }
    }
    return static_cast<std::int32_t>(down.size());
}

}  // namespace ombrix::fuzz
