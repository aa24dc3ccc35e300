#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "keyboard/fm77av_key.h"

namespace ombrix {

// A key with the modifiers held around it; key 0 is an empty stroke.
struct KeyStroke {
    Fm77avKey key = fmkey::NONE;
    bool shift = false;
    bool ctrl = false;
    bool graph = false;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

struct CharRow {
    unsigned char ch;
    KeyStroke stroke;
};

// Tab and the printable ASCII characters, in character order.
std::span<const CharRow> CharTable();

// The stroke that types ch on the FM77AV; key 0 when the character has none.
// Prints the character for any non-zero byte.
KeyStroke CharToKey(unsigned char ch);
// The console line of one character typed, live or from a text: ASCII and
// raw bytes (text_decoding.h) as their byte, any other character as UTF-8;
// nothing for NUL.
void PrintTranslated(char32_t c);
// The same without the console line.
KeyStroke FindCharStroke(unsigned char ch);

// The key whose name starts text as a whole word, ended by NUL, LF, CR or a
// backslash; 0 when none does (or for nullptr). The first match in code order
// wins.
Fm77avKey KeyNameToCode(const char* text);
// The same over a buffer that need not be NUL-terminated: a name that runs to
// the end of the buffer counts as a whole word.
Fm77avKey KeyNameToCode(std::string_view text);
Fm77avKey KeyNameToCode(const char* text, std::size_t length);

struct RomajiRow {
    const char* text;  // "" in the empty row
    bool keepLast;     // the last letter stays to start the next syllable
    KeyStroke strokes[3];
};

std::span<const RomajiRow> RomajiTable();

// The row whose text equals buffer, or an empty row (all keys 0).
RomajiRow RomajiLookup(const char* buffer);

}  // namespace ombrix
