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

// Records what the queue hands to the link. Whether the link can take a code
// is the test's to say; a hand-over while it cannot is counted, since the
// queue is to ask first. An empty pattern is refused, as the link does. A
// code handed over is taken at once unless `holds` (then `Take` does it).
struct FakeLink {
    bool ready = true;
    bool holds = false;
    std::vector<std::string> written;  // key patterns in the order handed over
    int refused = 0;
    std::uint64_t taken = 0;

    bool CanTakeCode() const { return ready; }
    bool HandOver(const std::string& pattern) {
        if (!ready) {
            ++refused;
            return false;
        }
        if (pattern.empty()) return false;
        written.push_back(pattern);
        if (!holds) ++taken;
        return true;
    }
    std::uint64_t CodesTaken() const { return taken; }
    void Take() { taken = written.size(); }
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
        while (!Queue().Events().empty()) Queue().TransmitNext(link);
        return taken;
    }

    void Hold(HostKey key) { held.insert(key); }
    void Let(HostKey key) { held.erase(key); }

    std::set<HostKey> held;
};

}  // namespace ombrix::testing
