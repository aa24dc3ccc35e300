#pragma once

#include <cstddef>
#include <string_view>

// How the bitmap font renderer walks UTF-8 text: a character beyond ASCII
// takes two cells, every other character one.

// The character at offset `at`, moving `at` past it; a malformed sequence
// is one U+FFFD (ReadUtf8 says how far it reaches).
char32_t VekNextCharacter(std::string_view text, std::size_t& at);

inline int VekCharacterCells(char32_t c) {
    return c < 0x80 ? 1 : 2;
}

// The cells of a line of text (newlines and tabs count one cell each).
int VekTextCells(std::string_view text);
