// KeyboardController: automatic typing of a file or of pasted text.
#include <cstdio>

#include "keyboard/auto_type_file.h"
#include "keyboard/keyboard_controller.h"
#include "keyboard/text_decoding.h"
#include "keyboard/text_typing.h"

namespace ombrix {
namespace {

constexpr char32_t kLf = 10;

// One press and one release for the key and for each modifier: a plain key makes 2 events, a
// shifted one 4.
std::uint64_t EventsOf(const KeyStroke& stroke) {
    return 2 * (1 + (stroke.shift ? 1 : 0) + (stroke.ctrl ? 1 : 0) + (stroke.graph ? 1 : 0));
}

std::uint64_t EventsOf(const TypingStep& step) {
    std::uint64_t events = 0;
    for (int i = 0; i < step.strokeCount; ++i) events += EventsOf(step.strokes[i]);
    return events;
}

// The text typed through once, as the ticks will type it from a lock.
struct TextSurvey {
    std::uint64_t events = 0;
    std::uint64_t noKeyCount = 0;
    // Meaningful, like the line below, only when noKeyCount is above 0.
    char32_t firstNoKey = 0;
    std::uint64_t firstNoKeyLine = 0;
};

// Dry run of the loop in AutoTypeStep: it takes the same steps, carrying the lock in a local
// instead of reading it from the queue, so the event total is known before anything is typed.
TextSurvey SurveyText(std::u32string_view text, bool kanaLock) {
    TextSurvey survey;
    const bool lockBefore = kanaLock;
    std::uint64_t line = 1;
    for (std::uint64_t pos = 0; pos < text.size();) {
        const TypingStep step = NextTypingStep(text, pos, kanaLock);
        survey.events += EventsOf(step);
        kanaLock = step.kanaLockAfter;
        // The count goes up for each such character, but only the first one passes the comparison
        // with 0 and is recorded.
        if (step.noKey && survey.noKeyCount++ == 0) {
            survey.firstNoKey = text[pos];
            survey.firstNoKeyLine = line;
        }
        // One step adds at most one line, even when both conditions hold.
        if (step.lineEnd || (step.translated && text[pos] == kLf)) ++line;
        // A step that consumed nothing still moves on by one, or the loop would not end.
        pos += step.consumed == 0 ? 1 : step.consumed;
    }
    // Counts the closing KANA tap that StopAutoType queues when the text leaves the lock changed.
    if (kanaLock != lockBefore) survey.events += EventsOf(KeyStroke{fmkey::KANA});
    return survey;
}

void ReportDecoding(const DecodedText& text, const TextSurvey& survey) {
    if (text.encoding == TextEncoding::Bytes) {
        std::printf(
            "The text is neither UTF-8 nor Shift-JIS; typing it byte by byte (bytes from 128 up have "
            "no key).\n");
    } else if (text.encoding != TextEncoding::Ascii) {
        std::printf("Auto-typing %s text.\n", TextEncodingName(text.encoding));
    }
    if (survey.noKeyCount == 0) return;
    const std::string first = EncodeUtf8(survey.firstNoKey);
    const auto count = static_cast<unsigned long long>(survey.noKeyCount);
    const auto line = static_cast<unsigned long long>(survey.firstNoKeyLine);
    if (survey.noKeyCount == 1) {
        std::printf("1 character has no FM77AV key (first: %s, line %llu); typed as a space\n", first.c_str(),
                    line);
    } else {
        std::printf("%llu characters have no FM77AV key (first: %s, line %llu); typed as spaces\n", count,
                    first.c_str(), line);
    }
}

void PrintTranslated(char32_t c) {
    if (c < 0x80) {
        std::printf("Translateing: %c\n", static_cast<char>(c));
    } else if (IsRawByte(c)) {
        // Raw bytes are carried offset by kRawByteBase; subtracting it gives back the byte to
        // print.
        std::printf("Translateing: %c\n", static_cast<char>(c - kRawByteBase));
    } else {
        std::printf("Translateing: %s\n", EncodeUtf8(c).c_str());
    }
}

}  // namespace

// An empty name or a file that yields no bytes also ends a text in progress.
void KeyboardController::StartAutoType(const std::string& fileName, std::uint64_t lineWaitMs) {
    if (fileName.empty()) {
        StopAutoType();
        return;
    }
    std::optional<std::vector<std::uint8_t>> bytes = ReadAutoTypeFile(fileName);
    if (!bytes) {
        StopAutoType();
        return;
    }
    StartAutoTypeText(std::move(*bytes), lineWaitMs);
}

void KeyboardController::StartAutoTypeText(std::vector<std::uint8_t> bytes, std::uint64_t lineWaitMs) {
    // A text in progress gives the lock back before the new one begins.
    if (IsAutoTyping()) StopAutoType();
    DecodedText decoded = DecodeText(bytes);
    bytes = {};
    // The closing NUL goes in before the survey, so the survey and the ticks walk the same
    // characters.
    decoded.chars.push_back(0);
    // Has to run before decoded.chars is moved into autoTypeText_ below.
    const TextSurvey survey = SurveyText(decoded.chars, queue_.KanaLockOn());
    ReportDecoding(decoded, survey);
    autoTypePosition_ = 0;
    autoTypeText_ = std::move(decoded.chars);
    lineWaitMs_ = lineWaitMs;
    lastAutoTypeTime_ = ClockNow();
    // Remembered so that StopAutoType can tell whether the text left the lock changed.
    kanaLockBeforeText_ = queue_.KanaLockOn();
    autoTypeEventsTotal_ = survey.events;
    autoTypeEventsDone_ = 0;
}

void KeyboardController::StopAutoType() {
    // The saved lock is empty once it has been given back, so repeated calls, such as those from
    // idle ticks, queue no further KANA tap.
    if (kanaLockBeforeText_ && queue_.KanaLockOn() != *kanaLockBeforeText_) {
        queue_.Stroke(fmkey::KANA, false, false, false);
    }
    kanaLockBeforeText_.reset();
    autoTypeEventsDone_ = 0;
    autoTypeEventsTotal_ = 0;
    autoTypePosition_ = 0;
    lineWaitMs_ = 0;
    autoTypeText_.clear();
    lastAutoTypeTime_ = ClockNow();
}

// Types at most one step per call. The tick time is renewed even when the queue is still busy, so
// a tick that finds events waiting types nothing and the next try comes a full tick later.
void KeyboardController::AutoTypeStep() {
    const ClockTicks now = ClockNow();
    if (ElapsedMilliseconds(lastAutoTypeTime_, now) < kAutoTypeTickMs) return;
    lastAutoTypeTime_ = now;
    if (IsAutoTyping() && queue_.Events().empty()) {
        // Uses the queue's present lock, since the strokes needed for a character depend on it.
        const TypingStep step = NextTypingStep(autoTypeText_, autoTypePosition_, queue_.KanaLockOn());
        if (step.translated) PrintTranslated(autoTypeText_[autoTypePosition_]);
        for (int i = 0; i < step.strokeCount; ++i) {
            const KeyStroke& s = step.strokes[i];
            queue_.Stroke(s.key, s.shift, s.ctrl, s.graph);
        }
        // Same measure as in the survey, so the count works towards autoTypeEventsTotal_.
        autoTypeEventsDone_ += EventsOf(step);
        // Moves the tick time ahead of now: with a line wait of 500, the next step comes 500 ms
        // later than a plain tick would.
        if (step.lineEnd) lastAutoTypeTime_ += static_cast<ClockTicks>(lineWaitMs_) * kTicksPerMillisecond;
        autoTypePosition_ += step.consumed == 0 ? 1 : step.consumed;
    }
    // Runs in the same tick as the last step, so the lock is restored and the counters cleared
    // without waiting for another tick.
    if (!IsAutoTyping()) StopAutoType();
}

}  // namespace ombrix
