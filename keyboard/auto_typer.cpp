#include "keyboard/auto_typer.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "base/user_message.h"
#include "keyboard/auto_type_file.h"
#include "keyboard/text_decoding.h"
#include "keyboard/text_typing.h"
#include "keyboard/translation.h"

namespace ombrix {
namespace {

std::uint64_t EventsOf(const KeyStroke& stroke) {
    return 2 * (1 + (stroke.shift ? 1 : 0) + (stroke.ctrl ? 1 : 0) + (stroke.graph ? 1 : 0));
}

std::uint64_t EventsOf(const TypingStep& step) {
    std::uint64_t events = 0;
    for (int i = 0; i < step.strokeCount; ++i) events += EventsOf(step.strokes[i]);
    return events;
}

// The time one step takes: its tick, the ticks its events outlast at the
// queue's pace (the next tick types only once the queue has drained), and the
// line wait after a RETURN.
std::int64_t StepMs(const TypingStep& step, std::uint64_t lineWaitMs) {
    const auto events = static_cast<std::int64_t>(EventsOf(step));
    const std::int64_t sendingMs = events > 0 ? (events - 1) * KeyEventQueue::kEventIntervalMs : 0;
    const std::int64_t ticks = 1 + sendingMs / AutoTyper::kTickMs;
    return ticks * AutoTyper::kTickMs + (step.lineEnd ? static_cast<std::int64_t>(lineWaitMs) : 0);
}

// The text typed through once, as the ticks will type it from a lock.
struct TextSurvey {
    std::uint64_t events = 0;
    std::int64_t ms = 0;
    std::uint64_t noKeyCount = 0;
    char32_t firstNoKey = 0;
    std::uint64_t firstNoKeyLine = 0;
};

TextSurvey SurveyText(std::u32string_view text, bool kanaLock, std::uint64_t lineWaitMs) {
    TextSurvey survey;
    const bool lockBefore = kanaLock;
    std::uint64_t line = 1;
    for (std::uint64_t pos = 0; pos < text.size();) {
        const TypingStep step = NextTypingStep(text, pos, kanaLock);
        survey.events += EventsOf(step);
        survey.ms += StepMs(step, lineWaitMs);
        kanaLock = step.kanaLockAfter;
        if (step.noKey && survey.noKeyCount++ == 0) {
            survey.firstNoKey = text[pos];
            survey.firstNoKeyLine = line;
        }
        if (step.lineEnd) ++line;
        pos += step.consumed == 0 ? 1 : step.consumed;
    }
    if (kanaLock != lockBefore) survey.events += EventsOf(KeyStroke{fmkey::KANA});
    return survey;
}

// The console names the character; the message line, whose font has only
// ASCII, gives its code point.
void ReportNoKey(const TextSurvey& survey) {
    const std::string first = EncodeUtf8(survey.firstNoKey);
    const auto count = static_cast<unsigned long long>(survey.noKeyCount);
    const auto line = static_cast<unsigned long long>(survey.firstNoKeyLine);
    char codePoint[16];
    std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(survey.firstNoKey));
    Report(count == 1 ? MessageId::CharacterHasNoKey : MessageId::CharactersHaveNoKey,
           {{"count", std::to_string(count)}, {"first", first, codePoint}, {"line", std::to_string(line)}});
}

// Flushed: the lines concern the text that starts now, whatever the console buffers.
void ReportDecoding(const DecodedText& text, const TextSurvey& survey) {
    if (text.encoding == TextEncoding::Bytes) {
        std::printf(
            "The text is neither UTF-8 nor Shift-JIS; typing it byte by byte (bytes from 128 up have "
            "no key).\n");
    } else if (text.encoding != TextEncoding::Ascii) {
        std::printf("Auto-typing %s text.\n", TextEncodingName(text.encoding));
    }
    if (survey.noKeyCount > 0) ReportNoKey(survey);
    std::fflush(stdout);
}

}  // namespace

void AutoTyper::StartFile(const std::string& fileName, std::uint64_t lineWaitMs) {
    if (fileName.empty()) {
        Stop();
        return;
    }
    AutoTypeFileRead read = ReadAutoTypeFile(fileName);
    if (!read.bytes) {
        Stop();
        if (read.tooLarge) ++refusals_;
        return;
    }
    Start(std::move(*read.bytes), lineWaitMs);
}

void AutoTyper::Start(std::vector<std::uint8_t> bytes, std::uint64_t lineWaitMs) {
    // A text in progress gives the lock back before the new one begins.
    if (IsTyping()) Stop();
    const std::uint64_t length = bytes.size() - (!bytes.empty() && bytes.back() == 0 ? 1 : 0);
    if (length > kMaxAutoTypeBytes) {
        Report(MessageId::TextTooLarge,
               {{"length", std::to_string(length)}, {"limit", std::to_string(kMaxAutoTypeBytes)}});
        ++refusals_;
        return;
    }
    DecodedText decoded;
    try {
        decoded = DecodeText(bytes);
        bytes = {};
        decoded.chars.push_back(0);
    } catch (const std::bad_alloc&) {
        std::printf("Not enough memory to auto-type the text.\n");
        return;
    }
    const TextSurvey survey = SurveyText(decoded.chars, queue_.KanaLockOn(), lineWaitMs);
    ReportDecoding(decoded, survey);
    position_ = 0;
    text_ = std::move(decoded.chars);
    lineWaitMs_ = lineWaitMs;
    lastTickTime_ = ClockNow();
    kanaLockBeforeText_ = queue_.KanaLockOn();
    eventsTotal_ = survey.events;
    eventsDone_ = 0;
    plannedMs_ = survey.ms;
    doneMs_ = 0;
}

void AutoTyper::Stop() {
    if (kanaLockBeforeText_ && queue_.KanaLockOn() != *kanaLockBeforeText_) {
        queue_.Stroke(fmkey::KANA, false, false, false);
    }
    kanaLockBeforeText_.reset();
    waiting_ = false;
    eventsDone_ = 0;
    eventsTotal_ = 0;
    plannedMs_ = 0;
    doneMs_ = 0;
    position_ = 0;
    lineWaitMs_ = 0;
    text_.clear();
    lastTickTime_ = ClockNow();
}

void AutoTyper::Hold() {
    if (!IsTyping() || waiting_) return;
    waiting_ = true;
    std::printf("The transmitter failed; auto-typing waits for it (%d%% typed).\n",
                static_cast<int>(Progress().percent));
}

AutoTypeProgress AutoTyper::Progress() const {
    AutoTypeProgress progress;
    if (!IsTyping() || plannedMs_ <= 0) return progress;
    // The next step comes a tick after the last one (and its line wait); the
    // steps after it take their planned time, the closing NUL's tick is the
    // end itself.
    const std::int64_t untilNext = std::max<std::int64_t>(
        0, ElapsedMilliseconds(ClockNow(), lastTickTime_ + kTickMs * kTicksPerMillisecond));
    const std::int64_t afterNext = std::max<std::int64_t>(0, plannedMs_ - doneMs_ - kTickMs);
    progress.msLeft = std::min(plannedMs_, untilNext + afterNext);
    progress.percent = static_cast<std::int32_t>((plannedMs_ - progress.msLeft) * 100 / plannedMs_);
    return progress;
}

void AutoTyper::Step(bool linkTakesCodes) {
    const ClockTicks now = ClockNow();
    if (ElapsedMilliseconds(lastTickTime_, now) < kTickMs) return;
    // The ticks keep their cadence: a turn that comes a little late (the
    // loop's wake-up, about a millisecond) does not put off every tick after
    // it. One later than that starts the cadence afresh, so no two ticks come
    // closer than 45 ms and a stall is never made up with a burst.
    const ClockTicks due = lastTickTime_ + kTickMs * kTicksPerMillisecond;
    lastTickTime_ = ElapsedMilliseconds(due, now) < kCadenceSlackMs ? due : now;
    // After a failure the text waits until the link takes codes again.
    const bool held = waiting_ && !linkTakesCodes;
    if (IsTyping() && queue_.Events().empty() && !held) {
        if (waiting_) {
            waiting_ = false;
            std::printf("Auto-typing goes on.\n");
        }
        const TypingStep step = NextTypingStep(text_, position_, queue_.KanaLockOn());
        if (step.translated) PrintTranslated(text_[position_]);
        for (int i = 0; i < step.strokeCount; ++i) queue_.Stroke(step.strokes[i]);
        eventsDone_ += EventsOf(step);
        doneMs_ += StepMs(step, lineWaitMs_);
        if (step.lineEnd) lastTickTime_ += static_cast<ClockTicks>(lineWaitMs_) * kTicksPerMillisecond;
        position_ += step.consumed == 0 ? 1 : step.consumed;
    }
    if (!IsTyping()) Stop();
}

}  // namespace ombrix
