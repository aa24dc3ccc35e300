#pragma once

#include <span>

#include "keyboard/fm77av_key.h"
#include "keyboard/translation.h"

namespace ombrix {

// A kana or kana punctuation mark and the strokes that type it while the
// FM77AV's kana lock is on.
struct KanaRow {
    char32_t kana;  // full-width katakana or punctuation
    KeyStroke strokes[2];
    int strokeCount;
};

// Every kana with a key, in character order: the katakana from the romaji
// table's rows (voiced ones with AT, p-row ones with LEFT_SQUARE_BRACKET,
// small ones shifted), ヴ, and the punctuation of the kana arrangement.
std::span<const KanaRow> KanaTable();

// The row that types c: a katakana, a hiragana (typed as its katakana), a
// half-width katakana or a kana mark; nullptr for anything else.
const KanaRow* FindKana(char32_t c);

// Whether the kana lock changes what the key types: true for every key that
// types a kana (letters, digit row, punctuation), false for the numeric pad,
// the space bar, RETURN and the other keys.
bool KanaLockChangesKey(Fm77avKey key);

}  // namespace ombrix
