#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/message_table.h"
#include "keyboard/key_event_queue.h"
#include "keyboard/text_check.h"
#include "keyboard/text_typing.h"
#include "keyboard/translation.h"

namespace ombrix {

// How far automatic typing has come, by the time its steps take: the ticks,
// the sending of their strokes and the waits; and the line it types.
struct AutoTypeProgress {
    std::int32_t percent = 0;
    std::int64_t msLeft = 0;
    std::uint64_t line = 0;   // from 1
    std::uint64_t lines = 0;  // of the whole text
};

// Where a text comes from, for what is said about it.
struct TextSource {
    std::string name;  // "TinyGalaxy.bas"; empty for a text without a file
    bool isFile = false;
    MessageId unnamed = MessageId::TextName;  // what an empty name is said as
};

enum class AutoTypeStart { Started, Refused, PastTheEnd };

// How the last text ended.
struct AutoTypeEnd {
    TextSource source;
    bool stopped = false;
    std::uint64_t resumeLine = 0;  // the first line not wholly typed (stopped only)
    std::uint64_t lines = 0;       // of the whole text
};

// Types a text into the key event queue, a step per tick once the queue has
// drained. The text is decoded once (UTF-8, Shift-JIS or bytes) and surveyed
// for its events and time; typing it taps KANA where the lock does not suit a
// character, and its end (or Stop) puts the lock back as it was before.
class AutoTyper {
public:
    static constexpr std::int64_t kTickMs = kAutoTypeTickMs;
    // A tick this late or less keeps the cadence of the ticks before it.
    static constexpr std::int64_t kCadenceSlackMs = 5;

    explicit AutoTyper(KeyEventQueue& queue) : queue_(queue) {}
    AutoTyper(const AutoTyper&) = delete;
    AutoTyper& operator=(const AutoTyper&) = delete;

    // From the start of line fromLine (1 the first); a line past the end
    // types nothing and says why.
    AutoTypeStart StartFile(const std::string& fileName, const TypingPace& pace, std::uint64_t fromLine = 1);
    AutoTypeStart Start(std::vector<std::uint8_t> bytes, const TypingPace& pace, TextSource source = {},
                        std::uint64_t fromLine = 1);
    // The first step of the text just started is due now, not a tick on (a
    // script's text: no click or key before it to keep apart from).
    void BeginNow() { nextTick_ = std::min(nextTick_, ClockNow()); }
    // Ends the text where it is, with the end line saying where it stopped.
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
    ClockTicks NextTick() const { return nextTick_; }
    // Key events queued by the current text so far, and all it will queue
    // (KANA taps included); both 0 when idle.
    std::uint64_t EventsDone() const { return eventsDone_; }
    std::uint64_t EventsTotal() const { return eventsTotal_; }
    // Zero while idle.
    AutoTypeProgress Progress() const;
    // The first line whose keys the link has not all taken; 0 while idle.
    std::uint64_t FirstOpenLine() const { return IsTyping() ? firstOpenLine_ : 0; }
    const TextSource& Source() const { return source_; }
    // How many texts ended (or stopped), and how the last one did.
    std::uint32_t Endings() const { return endings_; }
    const AutoTypeEnd& LastEnd() const { return lastEnd_; }
    // How many texts were refused for being longer than kMaxAutoTypeBytes.
    std::uint32_t Refusals() const { return refusals_; }

private:
    void End(bool stopped);
    void Clear();

    KeyEventQueue& queue_;
    std::uint64_t position_ = 0;
    TypingPace pace_;
    std::u32string text_;  // decoded, ended by a NUL
    TextSource source_;
    ClockTicks nextTick_ = WhenAtLeast(0, kTickMs);  // Step's check and NextTick read it
    ClockTicks startTime_ = 0;
    std::optional<bool> kanaLockBeforeText_;
    std::uint64_t eventsDone_ = 0;
    std::uint64_t eventsTotal_ = 0;
    std::int64_t plannedMs_ = 0;
    std::int64_t doneMs_ = 0;
    std::uint64_t line_ = 0;           // of position_
    std::uint64_t lines_ = 0;          // of the text
    std::uint64_t fromLine_ = 0;       // where this run started
    std::uint64_t firstOpenLine_ = 0;  // see FirstOpenLine
    std::uint64_t charactersTyped_ = 0;
    std::vector<std::uint64_t> noKeyLines_;  // of each character typed as a space
    AutoTypeEnd lastEnd_;
    std::uint32_t endings_ = 0;
    std::uint32_t refusals_ = 0;
    bool waiting_ = false;
};

}  // namespace ombrix
