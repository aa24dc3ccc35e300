#include "render/text_cells.h"

#include "base/utf8.h"

char32_t VekNextCharacter(std::string_view text, std::size_t& at) {
    const ombrix::Utf8Sequence sequence = ombrix::ReadUtf8(text.substr(at));
    at += sequence.length;
    return sequence.c.value_or(0xFFFD);
}

int VekTextCells(std::string_view text) {
    int cells = 0;
    // The loop has no step of its own: VekNextCharacter moves `at`. For "a" followed by U+3042 it
    // adds 1 + 2 = 3.
    for (std::size_t at = 0; at < text.size();) cells += VekCharacterCells(VekNextCharacter(text, at));
    return cells;
}
