#pragma once

#include <cstdint>
#include <string_view>

#include "keyboard/translation.h"

namespace ombrix {

// The keys of one character of decoded text, outside the escapes.
struct CharacterKeys {
    KeyStroke strokes[2];
    int count = 0;      // 0: no FM77AV key
    bool kana = false;  // typed with the kana lock on
};

// ASCII by the character table; kana, hiragana and kana marks by the kana
// table; full-width ASCII as ASCII; the yen signs as YEN; the ideographic
// space as a space. Nothing for other characters, raw bytes included.
CharacterKeys KeysForCharacter(char32_t c);

// A character that shows nothing (every format character, general category
// Cf: zero-width spaces and joiners, direction controls, the soft hyphen, a
// BOM inside the text; and the variation selectors): typing drops it.
bool IsInvisible(char32_t c);

// A character that the typing names on the console when it has no key:
// anything beyond ASCII but raw bytes.
bool IsBeyondAscii(char32_t c);

// Most strokes one step types: a KANA tap and two strokes, or a tap and the
// space that stands for a character without a key.
inline constexpr int kMaxStepStrokes = 3;

// What one auto-type tick types at a position of decoded text.
struct TypingStep {
    std::uint64_t consumed = 0;  // characters used; 0 for a NUL (the tick moves on by one)
    KeyStroke strokes[kMaxStepStrokes];
    int strokeCount = 0;
    bool lineEnd = false;     // RETURN typed for CR, CR LF or a LF alone: the line wait follows
    bool translated = false;  // a character looked up (not an escape or a line end)
    bool noKey = false;       // a character without a key, typed as a space
    bool kanaLockAfter = false;
};

// The step at pos (below text.size()) with the kana lock as given: KANA is
// tapped first where the lock does not suit the keys (on for kana, off for
// the keys it changes); the numeric pad, spaces and RETURN take either.
TypingStep NextTypingStep(std::u32string_view text, std::uint64_t pos, bool kanaLock);

}  // namespace ombrix
