/*
 * Feeds a text to the key event queue one step at a time and reports how each run began and ended.
 * Start decodes and surveys the text before it commits anything to the members; Step then advances
 * through it whenever a tick is due and the queue is empty. A run lasts while the position is
 * inside the text, and it closes through End, which reports and records it, followed by Clear,
 * which wipes the state End has just read. The KANA lock saved at the start is what Clear
 * restores, and its presence also marks a run not yet closed.
 */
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

// Lines the end line names at most.
constexpr std::size_t kMaxNamedLines = 10;
// Characters without a key the console lists at most; the rest are counted.
constexpr std::size_t kMaxListedUntypable = 100;

// "1 line", "28 lines"; the Japanese takes its counter.
Message Count(std::uint64_t n, MessageId one, MessageId many) {
    return n == 1 ? Message{one, {}} : Message{many, {{"count", WithThousands(n)}}};
}

// {name}: the file's, or what the text is said as without one ("the clipboard text").
MessageArg NameArg(const TextSource& source, bool sentenceStart = false) {
    if (!source.name.empty()) return MessageArg("name", source.name);
    // Only the general text name has a form for the start of a sentence; another unnamed id is
    // used unchanged there.
    const bool plain = source.unnamed == MessageId::TextName;
    return MessageArg("name",
                      Message{sentenceStart && plain ? MessageId::TextNameAtStart : source.unnamed, {}});
}

std::string CodePoint(char32_t c) {
    // Pads to four digits, so 0xA5 becomes U+00A5; even eight hex digits and the NUL fit in 16
    // bytes.
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// The message line gives the first character's code point as well; the
// console lists every character without a key.
void ReportNoKey(const TextSurvey& survey) {
    std::uint64_t spaces = 0;
    const UntypableCharacter* first = nullptr;
    for (const UntypableCharacter& u : survey.untypable) {
        // The summary message counts only characters replaced by a space; skipped ones appear just
        // in the console list below.
        if (!u.typedAsSpace) continue;
        if (spaces++ == 0) first = &u;
    }
    if (first != nullptr) {
        Report(spaces == 1 ? MessageId::CharacterHasNoKey : MessageId::CharactersHaveNoKey,
               {{"count", WithThousands(spaces)},
                {"first", EncodeUtf8(first->c), CodePoint(first->c)},
                {"line", std::to_string(first->line)},
                {"column", std::to_string(first->column)}});
    }
    // With 130 entries, 100 are listed and the closing line says 30 more.
    const std::size_t listed = std::min(survey.untypable.size(), kMaxListedUntypable);
    for (std::size_t i = 0; i < listed; ++i) {
        const UntypableCharacter& u = survey.untypable[i];
        ReportOnConsole(u.typedAsSpace ? MessageId::UntypableTypedAsSpace : MessageId::UntypableSkipped,
                        {{"character", UntypableLine(u)}});
    }
    if (listed < survey.untypable.size()) {
        ReportOnConsole(MessageId::UntypableMore,
                        {{"count", WithThousands(survey.untypable.size() - listed)}});
    }
}

void ReportStart(const DecodedText& text, const TextSurvey& survey, const TextSource& source,
                 std::uint64_t fromLine, const TypingPace& pace) {
    if (text.encoding == TextEncoding::Bytes) {
        ReportOnConsole(MessageId::TextIsBytes);
    } else if (text.encoding != TextEncoding::Ascii) {
        ReportOnConsole(MessageId::AutoTypingEncoding, {{"encoding", TextEncodingName(text.encoding)}});
    }
    ReportOnConsole(MessageId::AutoTypingFrom, {NameArg(source),
                                                {"line", std::to_string(fromLine)},
                                                {"lines", std::to_string(survey.lines)},
                                                {"lineWait", std::to_string(pace.lineWaitMs)},
                                                {"charWait", std::to_string(pace.charWaitMs)}});
    if (!survey.untypable.empty()) ReportNoKey(survey);
}

// "Typed TinyGalaxy.bas: 28 lines, 1,206 characters in 1:08; 2 characters had
// no FM77AV key (lines 12, 19)." or where it stopped.
void ReportAutoTypeEnd(const AutoTypeEnd& end, std::uint64_t linesTyped, std::uint64_t characters,
                       std::int64_t ms, const std::vector<std::uint64_t>& noKeyLines) {
    std::vector<std::uint64_t> distinct = noKeyLines;
    // unique drops only neighbouring repeats, which is enough because the line number never falls
    // during a run: 12, 12, 19 becomes 12, 19.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::string named;
    for (std::size_t i = 0; i < distinct.size() && i < kMaxNamedLines; ++i) {
        named += (i > 0 ? ", " : "") + std::to_string(distinct[i]);
    }
    // With 13 distinct lines the first ten are named and "more" is 3.
    const Message where =
        distinct.size() > kMaxNamedLines
            ? Message{MessageId::NoKeyAtLinesAndMore,
                      {{"lines", named}, {"more", std::to_string(distinct.size() - kMaxNamedLines)}}}
            : Message{distinct.size() == 1 ? MessageId::NoKeyAtLine : MessageId::NoKeyAtLines,
                      {{"lines", named}}};
    const bool noKey = !noKeyLines.empty();
    // A stopped text that is not a file gets its own wording, with or without characters lacking a
    // key.
    const MessageId id = !end.stopped ? (noKey ? MessageId::TextTypedWithNoKey : MessageId::TextTyped)
                         : end.source.isFile
                             ? (noKey ? MessageId::TextStoppedWithNoKey : MessageId::TextStopped)
                         : noKey ? MessageId::TextStoppedNotKeptWithNoKey
                                 : MessageId::TextStoppedNotKept;
    Report(id, {NameArg(end.source),
                {"line", std::to_string(end.resumeLine)},
                {"total", std::to_string(end.lines)},
                {"lines", Count(linesTyped, MessageId::CountOneLine, MessageId::CountLines)},
                {"characters", Count(characters, MessageId::CountOneCharacter, MessageId::CountCharacters)},
                {"time", DurationText(ms)},
                {"nokey", Count(noKeyLines.size(), MessageId::CountOneCharacter, MessageId::CountCharacters)},
                {"where", where}});
}

}  // namespace

// A text already being typed is stopped even when the new file is refused. The read comes first,
// so the refusal is reported before the old text's end line.
AutoTypeStart AutoTyper::StartFile(const std::string& fileName, const TypingPace& pace,
                                   std::uint64_t fromLine) {
    if (fileName.empty()) {
        Stop();
        return AutoTypeStart::Refused;
    }
    AutoTypeFileRead read = ReadAutoTypeFile(fileName);
    if (!read.bytes) {
        Stop();
        // Counted here because an oversized file never reaches Start, which counts its own
        // refusals.
        if (read.tooLarge) ++refusals_;
        return AutoTypeStart::Refused;
    }
    // Either separator is accepted on every platform; "games/a.bas" is reported as "a.bas".
    const std::size_t slash = fileName.find_last_of("/\\");
    TextSource source{slash == std::string::npos ? fileName : fileName.substr(slash + 1), true};
    return Start(std::move(*read.bytes), pace, std::move(source), fromLine);
}

// Every early return comes before the members are set, so a refused text leaves the typer idle,
// with no ending counted for it.
AutoTypeStart AutoTyper::Start(std::vector<std::uint8_t> bytes, const TypingPace& pace, TextSource source,
                               std::uint64_t fromLine) {
    // A text in progress gives the lock back before the new one begins.
    if (IsTyping()) Stop();
    // One trailing NUL is not counted: five bytes ending in 0 have length 4.
    const std::uint64_t length = bytes.size() - (!bytes.empty() && bytes.back() == 0 ? 1 : 0);
    if (length > kMaxAutoTypeBytes) {
        Report(MessageId::TextTooLarge,
               {{"length", std::to_string(length)}, {"limit", std::to_string(kMaxAutoTypeBytes)}});
        ++refusals_;
        return AutoTypeStart::Refused;
    }
    DecodedText decoded;
    try {
        decoded = DecodeText(bytes);
        bytes = {};
        // The closing NUL keeps even an empty text "typing" until a step has passed it, so it too
        // gets a normal ending.
        decoded.chars.push_back(0);
    } catch (const std::bad_alloc&) {
        Report(MessageId::TextNeedsTooMuchMemory);
        return AutoTypeStart::Refused;
    }
    std::uint64_t from = 0;
    if (fromLine > 1) {
        const std::optional<std::uint64_t> start = LineStart(decoded.chars, fromLine);
        if (!start) {
            Report(MessageId::NoLineToTypeFrom, {NameArg(source, true),
                                                 {"lines", std::to_string(LineCount(decoded.chars))},
                                                 {"line", std::to_string(fromLine)}});
            return AutoTypeStart::PastTheEnd;
        }
        from = *start;
        const char32_t first = decoded.chars[from];
        // Only a notice: a start line that does not begin with a digit, an empty one included, is
        // still typed.
        if (first < '0' || first > '9') {
            Report(MessageId::LineTypedAgain, {{"line", std::to_string(fromLine)}, NameArg(source)});
        }
    }
    fromLine = std::max<std::uint64_t>(fromLine, 1);
    // The survey begins at the same position and with the current KANA lock, because the taps it
    // has to count depend on both. Otherwise the totals would not match what the steps add up.
    const TextSurvey survey = SurveyText(decoded.chars, from, queue_.KanaLockOn(), pace);
    ReportStart(decoded, survey, source, fromLine, pace);
    position_ = from;
    text_ = std::move(decoded.chars);
    source_ = std::move(source);
    pace_ = pace;
    startTime_ = ClockNow();
    nextTick_ = WhenAtLeast(startTime_, kTickMs);
    // Saved before the first step can tap KANA.
    kanaLockBeforeText_ = queue_.KanaLockOn();
    eventsTotal_ = survey.events;
    eventsDone_ = 0;
    plannedMs_ = survey.ms;
    doneMs_ = 0;
    line_ = fromLine;
    lines_ = survey.lines;
    fromLine_ = fromLine;
    // A stop before the first step therefore resumes at the start line and reports no lines typed.
    firstOpenLine_ = fromLine;
    charactersTyped_ = 0;
    noKeyLines_.clear();
    return AutoTypeStart::Started;
}

void AutoTyper::End(bool stopped) {
    lastEnd_.source = source_;
    lastEnd_.stopped = stopped;
    lastEnd_.resumeLine = stopped ? firstOpenLine_ : 0;
    lastEnd_.lines = lines_;
    const std::uint64_t linesTyped = (stopped ? firstOpenLine_ : lines_ + 1) - fromLine_;
    ReportAutoTypeEnd(lastEnd_, linesTyped, charactersTyped_, ElapsedMilliseconds(startTime_, ClockNow()),
                      noKeyLines_);
    ++endings_;
}

// Also valid while idle: no end is reported, but the state is reset and the next tick is put off
// by a full tick.
void AutoTyper::Stop() {
    if (IsTyping()) End(true);
    Clear();
}

void AutoTyper::Clear() {
    // KANA toggles the lock, so a single tap restores it, and only if it differs from the saved
    // state. Without a saved state nothing is queued.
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
    pace_ = {};
    text_.clear();
    line_ = 0;
    lines_ = 0;
    nextTick_ = WhenAtLeast(ClockNow(), kTickMs);
}

void AutoTyper::Hold() {
    // The second condition makes the message appear once per wait, however often the failure is
    // signalled.
    if (!IsTyping() || waiting_) return;
    waiting_ = true;
    ReportOnConsole(MessageId::AutoTypingWaitsForLink, {{"percent", std::to_string(Progress().percent)}});
}

AutoTypeProgress AutoTyper::Progress() const {
    AutoTypeProgress progress;
    // Also guards the division by plannedMs_ below.
    if (!IsTyping() || plannedMs_ <= 0) return progress;
    // The next step comes a tick after the last one (and its waits); the
    // steps after it take their planned time, the closing NUL's tick is the
    // end itself.
    const std::int64_t untilNext = std::max<std::int64_t>(0, ElapsedMilliseconds(ClockNow(), nextTick_));
    const std::int64_t afterNext = std::max<std::int64_t>(0, plannedMs_ - doneMs_ - kTickMs);
    // With 1000 ms planned, 400 done, a 50 ms tick and the next step 30 ms away, 30 + 550 = 580 ms
    // are left, which is 42 percent. The cap at plannedMs_ keeps the percentage from going
    // negative.
    progress.msLeft = std::min(plannedMs_, untilNext + afterNext);
    progress.percent = static_cast<std::int32_t>((plannedMs_ - progress.msLeft) * 100 / plannedMs_);
    progress.lines = lines_;
    // After a final line end line_ can be one past the last line, so 29 of 28 is shown as 28.
    progress.line = std::min(line_, std::max<std::uint64_t>(lines_, 1));
    return progress;
}

void AutoTyper::Step(bool linkTakesCodes) {
    const ClockTicks now = ClockNow();
    if (now < nextTick_) return;
    // The ticks keep their cadence: a turn that comes a little late (the
    // loop's wake-up, about a millisecond) does not put off every tick after
    // it. One later than that starts the cadence afresh, so no two ticks come
    // closer than 45 ms and a stall is never made up with a burst.
    const ClockTicks due = nextTick_;
    // With a 50 ms tick, a turn 3 ms late has its next tick 47 ms away; one 7 ms late has it 50 ms
    // away.
    nextTick_ = WhenAtLeast(ElapsedMilliseconds(due, now) < kCadenceSlackMs ? due : now, kTickMs);
    // After a failure the text waits until the link takes codes again.
    const bool held = waiting_ && !linkTakesCodes;
    // Waiting for an empty queue means the keys of the previous step are gone before the next is
    // chosen. An idle or held turn still moves the tick on.
    if (IsTyping() && queue_.Events().empty() && !held) {
        if (waiting_) {
            waiting_ = false;
            ReportOnConsole(MessageId::AutoTypingGoesOn);
        }
        // The link has taken every key before this step.
        firstOpenLine_ = line_;
        const TypingStep step = NextTypingStep(text_, position_, queue_.KanaLockOn());
        // Must run before position_ moves, since it prints the character this step is for.
        if (step.translated) PrintTranslated(text_[position_]);
        for (int i = 0; i < step.strokeCount; ++i) queue_.Stroke(step.strokes[i]);
        eventsDone_ += EventsOf(step);
        doneMs_ += StepMs(step, pace_);
        // Counts characters, not strokes: a step that also taps KANA adds one, and a line end adds
        // none.
        if (step.translated || (step.strokeCount > 0 && !step.lineEnd)) ++charactersTyped_;
        // Recorded before line_ is raised below, so the character is put on its own line.
        if (step.noKey) noKeyLines_.push_back(line_);
        const std::uint64_t waitMs =
            (step.strokeCount > 0 ? pace_.charWaitMs : 0) + (step.lineEnd ? pace_.lineWaitMs : 0);
        // The waits come on top of the tick already set: with charWaitMs 20 and lineWaitMs 200, a
        // line end that has strokes adds 220 ms.
        nextTick_ += static_cast<ClockTicks>(waitMs) * kTicksPerMillisecond;
        if (step.lineEnd) ++line_;
        // A step that consumes nothing still moves on by one, so the text always reaches its end.
        position_ += step.consumed == 0 ? 1 : step.consumed;
    }
    // The last step and the ending happen in the same call. Clear then drops the saved lock, so
    // later idle ticks do not end the text again.
    if (!IsTyping() && kanaLockBeforeText_) {
        End(false);
        Clear();
    }
}

}  // namespace ombrix
