/*
 * Foretells how auto-type will type a text: its events, its duration, its lines and the characters
 * without a key. CheckText decodes the bytes, appends the closing NUL and calls SurveyText, which
 * runs NextTypingStep over the text, feeding each step's kana lock into the next and adding up
 * EventsOf and StepMs. LineEndAt is the one rule for line ends that LineCount, LineStart and
 * LineOf share, so their line numbers agree. The last three functions turn results into text for
 * display.
 */
#include "keyboard/text_check.h"

#include <cstdio>

#include "keyboard/key_event_queue.h"

namespace ombrix {
namespace {

constexpr char32_t kCr = 13;
constexpr char32_t kLf = 10;

// A press and a release for the key and for each modifier held with it: a shifted key makes 4
// events.
std::uint64_t EventsOf(const KeyStroke& stroke) {
    return 2 * (1 + (stroke.shift ? 1 : 0) + (stroke.ctrl ? 1 : 0) + (stroke.graph ? 1 : 0));
}

// The length of the line end at pos, 0 when there is none.
std::uint64_t LineEndAt(std::u32string_view text, std::uint64_t pos) {
    // Reads text[pos] unchecked, so callers must keep pos below the size.
    if (text[pos] == kLf) return 1;
    if (text[pos] != kCr) return 0;
    return pos + 1 < text.size() && text[pos + 1] == kLf ? 2 : 1;
}

// The NUL that auto-type appends is not part of the text.
std::u32string_view WithoutEnd(std::u32string_view text) {
    return !text.empty() && text.back() == 0 ? text.substr(0, text.size() - 1) : text;
}

}  // namespace

std::uint64_t EventsOf(const TypingStep& step) {
    std::uint64_t events = 0;
    for (int i = 0; i < step.strokeCount; ++i) events += EventsOf(step.strokes[i]);
    return events;
}

std::int64_t StepMs(const TypingStep& step, const TypingPace& pace) {
    const auto events = static_cast<std::int64_t>(EventsOf(step));
    const std::int64_t sendingMs = events > 0 ? (events - 1) * KeyEventQueue::kEventIntervalMs : 0;
    // Sending n events spans n - 1 intervals. A span of 49 ms still fits the step's own 50 ms
    // tick, but one of 50 ms gives 1 + 50 / 50 = 2 ticks.
    const std::int64_t ticks = 1 + sendingMs / kAutoTypeTickMs;
    std::int64_t ms = ticks * kAutoTypeTickMs;
    if (step.strokeCount > 0) ms += static_cast<std::int64_t>(pace.charWaitMs);
    if (step.lineEnd) ms += static_cast<std::int64_t>(pace.lineWaitMs);
    return ms;
}

std::uint64_t LineCount(std::u32string_view text) {
    text = WithoutEnd(text);
    std::uint64_t lines = 0;
    bool open = false;
    for (std::uint64_t pos = 0; pos < text.size();) {
        const std::uint64_t end = LineEndAt(text, pos);
        if (end > 0) {
            ++lines;
            open = false;
            pos += end;
        } else {
            open = true;
            ++pos;
        }
    }
    // "A" and "A" with a line end both count 1; an empty text counts 0.
    return lines + (open ? 1 : 0);
}

std::optional<std::uint64_t> LineStart(std::u32string_view text, std::uint64_t line) {
    text = WithoutEnd(text);
    if (line == 0) return std::nullopt;
    std::uint64_t current = 1;
    for (std::uint64_t pos = 0; pos < text.size();) {
        if (current == line) return pos;
        const std::uint64_t end = LineEndAt(text, pos);
        pos += end > 0 ? end : 1;
        if (end > 0) ++current;
    }
    return std::nullopt;
}

std::uint64_t LineOf(std::u32string_view text, std::uint64_t pos) {
    std::uint64_t line = 1;
    for (std::uint64_t i = 0; i < pos && i < text.size();) {
        const std::uint64_t end = LineEndAt(text, i);
        if (end > 0 && i + end <= pos) ++line;
        i += end > 0 ? end : 1;
    }
    return line;
}

TextSurvey SurveyText(std::u32string_view text, std::uint64_t from, bool kanaLock, const TypingPace& pace) {
    TextSurvey survey;
    survey.lines = LineCount(text);
    const bool lockBefore = kanaLock;
    std::uint64_t line = LineOf(text, from);
    // Walks back to the start of the line, so that columns are right when the survey begins in the
    // middle of one.
    std::uint64_t lineStart = from;
    while (lineStart > 0 && LineEndAt(text, lineStart - 1) == 0) --lineStart;
    for (std::uint64_t pos = from; pos < text.size();) {
        const TypingStep step = NextTypingStep(text, pos, kanaLock);
        survey.events += EventsOf(step);
        survey.ms += StepMs(step, pace);
        kanaLock = step.kanaLockAfter;
        // Only a NUL consumes nothing. The last one is the end mark and is not reported, though
        // its step still adds a tick to the time.
        const bool closingNul = step.consumed == 0 && pos + 1 == text.size();
        // Line ends, wait escapes and invisible characters are left out; a key escape counts as
        // one character however long its name.
        if (step.translated || (step.strokeCount > 0 && !step.lineEnd)) ++survey.characters;
        // In order: a character typed as a space, one looked up without yielding a stroke, and a
        // NUL inside the text.
        const bool untypable =
            step.noKey || (step.translated && step.strokeCount == 0) || (step.consumed == 0 && !closingNul);
        if (untypable) survey.untypable.push_back({line, pos - lineStart + 1, text[pos], step.noKey});
        // Steps over an inner NUL by hand; without this the loop would stay on it for good.
        pos += step.consumed == 0 ? 1 : step.consumed;
        if (step.lineEnd) {
            ++line;
            lineStart = pos;
        }
    }
    // The tap that puts the kana lock back as it was adds 2 events but no time.
    if (kanaLock != lockBefore) survey.events += EventsOf(KeyStroke{fmkey::KANA});
    return survey;
}

TextCheck CheckText(std::span<const std::uint8_t> bytes, const TypingPace& pace) {
    DecodedText decoded = DecodeText(bytes);
    decoded.chars.push_back(0);
    TextCheck check;
    check.encoding = decoded.encoding;
    check.survey = SurveyText(decoded.chars, 0, false, pace);
    return check;
}

std::string UntypableLine(const UntypableCharacter& u) {
    // Large enough for the longest case: two 20-digit numbers and an eight-digit code point take
    // 52 characters and the terminator.
    char text[64];
    const auto line = static_cast<unsigned long long>(u.line);
    const auto column = static_cast<unsigned long long>(u.column);
    if (IsRawByte(u.c)) {
        std::snprintf(text, sizeof text, "%llu:%llu byte 0x%02X", line, column,
                      static_cast<unsigned>(u.c - kRawByteBase));
        return text;
    }
    std::snprintf(text, sizeof text, "%llu:%llu U+%04X", line, column, static_cast<unsigned>(u.c));
    const bool control = u.c < 0x20 || (u.c >= 0x7F && u.c < 0xA0);
    return control ? std::string(text) : std::string(text) + " " + EncodeUtf8(u.c);
}

std::string WithThousands(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 1206, before the 2.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string DurationText(std::int64_t ms) {
    // 160001 ms becomes 161 seconds, shown as "2:41"; zero and negative times show "0:00".
    const std::int64_t seconds = ms > 0 ? (ms + 999) / 1000 : 0;
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return text;
}

}  // namespace ombrix
