#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/fm77av_key.h"

// What the fuzz targets share: reading the input as a stream of choices, a
// quiet console, and a device on the fake wire that answers the dialogue and
// decodes the frames it receives with the simulator's own decoder.
namespace ombrix::fuzz {

// Sends the console to /dev/null: the code under test prints a great deal.
void QuietConsole();

// Stops the target with a message when an invariant does not hold.
void Require(bool condition, const char* what);

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // A value from 0 to n - 1.
    std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : Byte() % n; }
    bool Flag() { return Byte() & 1; }
    std::vector<std::uint8_t> Bytes(std::size_t n);
    std::vector<std::uint8_t> Rest();

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The device end of the fake wire in the working mode: frames from the host
// are decoded into key events; each packed code gets its "C".
class WireDevice {
public:
    // Takes the host's bytes from now on.
    explicit WireDevice(bool packed);
    // Reads what the host wrote since the last call.
    void Serve();
    const std::vector<KeyEvent>& Events() const { return events_; }
    std::int64_t BadFrames() const { return badFrames_; }

private:
    bool packed_;
    std::size_t read_ = 0;
    std::vector<std::uint8_t> frame_;
    enum class Parse { Command, Packed, Sampled } parse_ = Parse::Command;
    std::vector<KeyEvent> events_;
    std::int64_t badFrames_ = 0;
};

// Answers the start-up dialogue on the fake wire until `ready()` holds:
// "OK", the model and the version of a packed-code or sampling device.
template <typename Stepper, typename Ready>
bool RunDialogue(bool packed, Stepper step, Ready ready);

// Replays events on an FM77AV keyboard model: the keys left down at the end,
// or -1 when an event names a key outside 1..100.
std::int32_t KeysLeftDown(const std::vector<KeyEvent>& events);

}  // namespace ombrix::fuzz

#include "tests/fuzz/fuzz_support_inl.h"
