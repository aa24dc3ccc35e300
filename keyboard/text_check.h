#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/text_decoding.h"
#include "keyboard/text_typing.h"

namespace ombrix {

// Auto-type types a step per tick of this length at most.
inline constexpr std::int64_t kAutoTypeTickMs = 50;

// The waits a text is typed with, on top of the ticks and the queue's pace.
struct TypingPace {
    std::uint64_t lineWaitMs = 0;  // after each RETURN
    std::uint64_t charWaitMs = 0;  // after each step that types keys, RETURN included
    bool operator==(const TypingPace&) const = default;
};

// A character that no FM77AV key types: one beyond ASCII (typed as a space),
// a control character or a NUL, or a raw byte of a Bytes text (both skipped).
struct UntypableCharacter {
    std::uint64_t line = 0;    // from 1
    std::uint64_t column = 0;  // in characters of the line, from 1
    char32_t c = 0;
    bool typedAsSpace = false;
};

// A text typed through once from a position, as the ticks will type it.
struct TextSurvey {
    std::uint64_t events = 0;  // KANA taps included, the closing one too
    std::int64_t ms = 0;
    std::uint64_t characters = 0;  // steps that look a character up or type an escaped key
    std::uint64_t lines = 0;       // of the whole text
    std::vector<UntypableCharacter> untypable;
};

std::uint64_t EventsOf(const TypingStep& step);

// The time one step takes: its tick, the ticks its events outlast at the
// queue's pace (the next tick types only once the queue has drained), the
// character wait after keys and the line wait after a RETURN.
std::int64_t StepMs(const TypingStep& step, const TypingPace& pace);

// The whole text's lines: a line end (CR, CR LF, LF) ends one, and what
// follows the last line end is one more when it is not empty.
std::uint64_t LineCount(std::u32string_view text);
// Where line (from 1) starts; nothing beyond the last line.
std::optional<std::uint64_t> LineStart(std::u32string_view text, std::uint64_t line);
// The line (from 1) that pos is on.
std::uint64_t LineOf(std::u32string_view text, std::uint64_t pos);

// text as auto-type holds it (ended by a NUL), from position from on, typed
// from the kana lock given.
TextSurvey SurveyText(std::u32string_view text, std::uint64_t from, bool kanaLock, const TypingPace& pace);

struct TextCheck {
    TextEncoding encoding = TextEncoding::Ascii;
    TextSurvey survey;
};

// Bytes decoded and surveyed as auto-type does, from the start with the lock off.
TextCheck CheckText(std::span<const std::uint8_t> bytes, const TypingPace& pace);

// "12:5 U+2588 █": line, column, code point and the character (raw bytes as
// "byte 0x80", control characters without the character).
std::string UntypableLine(const UntypableCharacter& u);

// "1,206"
std::string WithThousands(std::uint64_t n);
// "2:41", "1:02:03": whole seconds, rounded up.
std::string DurationText(std::int64_t ms);

}  // namespace ombrix
