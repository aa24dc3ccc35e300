#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "keyboard/key_event_queue.h"
#include "keyboard/text_typing.h"
#include "keyboard/translation.h"

namespace ombrix {

// How far automatic typing has come, by the time its steps take: the ticks,
// the sending of their strokes and the line waits.
struct AutoTypeProgress {
    std::int32_t percent = 0;
    std::int64_t msLeft = 0;
};

// Types a text into the key event queue, a step per tick once the queue has
// drained. The text is decoded once (UTF-8, Shift-JIS or bytes) and surveyed
// for its events and time; typing it taps KANA where the lock does not suit a
// character, and its end (or Stop) puts the lock back as it was before.
class AutoTyper {
public:
    static constexpr std::int64_t kTickMs = 50;
    // A tick this late or less keeps the cadence of the ticks before it.
    static constexpr std::int64_t kCadenceSlackMs = 5;

    explicit AutoTyper(KeyEventQueue& queue) : queue_(queue) {}
    AutoTyper(const AutoTyper&) = delete;
    AutoTyper& operator=(const AutoTyper&) = delete;

    void StartFile(const std::string& fileName, std::uint64_t lineWaitMs);
    void Start(std::vector<std::uint8_t> bytes, std::uint64_t lineWaitMs);
    void Stop();
    // One turn: the next step when its tick is due. After a failure the text
    // waits until `linkTakesCodes`.
    void Step(bool linkTakesCodes);
    // The link failed or is reset: the text waits (the queue keeps what the
    // device did not take) until the link takes codes again.
    void Hold();

    bool IsTyping() const { return position_ < text_.size(); }
    bool IsWaiting() const { return waiting_; }
    // The reading at which the next tick is due.
    ClockTicks NextTick() const { return WhenAtLeast(lastTickTime_, kTickMs); }
    // Key events queued by the current text so far, and all it will queue
    // (KANA taps included); both 0 when idle.
    std::uint64_t EventsDone() const { return eventsDone_; }
    std::uint64_t EventsTotal() const { return eventsTotal_; }
    // Zero while idle.
    AutoTypeProgress Progress() const;
    // How many texts were refused for being longer than kMaxAutoTypeBytes.
    std::uint32_t Refusals() const { return refusals_; }

private:
    KeyEventQueue& queue_;
    std::uint64_t position_ = 0;
    std::uint64_t lineWaitMs_ = 0;
    std::u32string text_;  // decoded, ended by a NUL
    ClockTicks lastTickTime_ = 0;
    std::optional<bool> kanaLockBeforeText_;
    std::uint64_t eventsDone_ = 0;
    std::uint64_t eventsTotal_ = 0;
    std::int64_t plannedMs_ = 0;
    std::int64_t doneMs_ = 0;
    std::uint32_t refusals_ = 0;
    bool waiting_ = false;
};

}  // namespace ombrix
