#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "keyboard/fm77av_key.h"
#include "keyboard/key_event_queue.h"
#include "keyboard/keyboard_controller.h"
#include "window/host_key.h"

namespace ombrix::testing {

inline KeyEvent Down(Fm77avKey key) {
    return KeyEvent{1, key};
}
inline KeyEvent Up(Fm77avKey key) {
    return KeyEvent{0, key};
}

inline std::vector<KeyEvent> StrokeEvents(Fm77avKey key, bool shift = false) {
    if (shift) return {Down(fmkey::LEFT_SHIFT), Down(key), Up(key), Up(fmkey::LEFT_SHIFT)};
    return {Down(key), Up(key)};
}

// A text as the bytes a file or the clipboard hands over.
inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

inline std::vector<KeyEvent> Concat(std::initializer_list<std::vector<KeyEvent>> parts) {
    std::vector<KeyEvent> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Stands in for the infrared link where only its readiness rules matter:
// a packed-code device goes to AwaitingCompletion after each code and takes
// a loaded code as soon as it acknowledges; any other device goes through
// Transmitting. Acknowledge() and FinishTransmission() play the device.
struct FakeLink {
    LinkState state = Ready;
    bool packed = false;
    std::vector<std::uint8_t> buffer;
    std::string loaded;
    std::vector<std::string> written;  // patterns in the order they reached the "device"

    LinkState GetState() const { return state; }
    bool CanTakeCode() const {
        return state == Ready || (packed && state == AwaitingCompletion && buffer.empty());
    }
    bool IsPackedCodeDevice() const { return packed; }
    std::int64_t PendingCodeBytes() const { return static_cast<std::int64_t>(buffer.size()); }
    void LoadPackedCode(const std::string& pattern) {
        loaded = pattern;
        buffer.assign(4, 0);
    }
    void SendPackedCode() {
        if (state != Ready || buffer.size() < 4) return;
        written.push_back(loaded);
        buffer.clear();
        state = AwaitingCompletion;
    }
    void EncodeSampledPattern(const std::string& pattern, bool) {
        loaded = pattern;
        buffer.assign(pattern.size(), 1);
    }
    bool StartTransmitting() {
        if (state != Ready || buffer.empty()) return false;
        state = Transmitting;
        return true;
    }
    // Sampling device: the link's next step writes the frame and is Ready again.
    void FinishTransmission() {
        if (state != Transmitting) return;
        written.push_back(loaded);
        state = Ready;
    }
    // Packed-code device: "C" arrives.
    void Acknowledge() {
        if (state != AwaitingCompletion) return;
        state = Ready;
        if (buffer.size() == 4) SendPackedCode();
        buffer.clear();
    }
};

// The controller with its queue opened up, and a table of held host keys.
class TestController : public KeyboardController {
public:
    TestController() {
        SetKeyStateQuery([this](HostKey key) { return held.count(key) != 0; });
    }
    using KeyboardController::Link;
    using KeyboardController::Queue;

    std::vector<KeyEvent> Queued() const { return {Queue().Events().begin(), Queue().Events().end()}; }

    // Hands every queued event to an always-ready link and returns them.
    std::vector<KeyEvent> Drain() {
        std::vector<KeyEvent> taken = Queued();
        FakeLink link;
        while (!Queue().Events().empty()) {
            Queue().TransmitNext(link);
            link.FinishTransmission();
        }
        return taken;
    }

    void Hold(HostKey key) { held.insert(key); }
    void Let(HostKey key) { held.erase(key); }

    std::set<HostKey> held;
};

}  // namespace ombrix::testing
