#pragma once

// The built-in fixed-cell glyph sets of the bitmap font renderer.

// One set: 256 bitmaps indexed by character code (only '!' to '~' have
// pixels). A bitmap is cellHeight rows from the bottom row up, each
// VekGlyphRowBytes(cellWidth) bytes, bit 7 of a row's first byte leftmost.
// Beside them the double-width glyphs of the characters beyond ASCII that the
// program's texts use (VekWideGlyphIndex), two cells wide: each
// VekGlyphRowBytes(2 * cellWidth) bytes a row.
struct VekGlyphSet {
    int cellWidth;
    int cellHeight;
    const unsigned char* const* glyphs;
    const unsigned char* wideGlyphs;
};

constexpr int VekGlyphRowBytes(int cellWidth) {
    return ((cellWidth + 31) / 32) * 4;
}

inline constexpr int kVekGlyphSetCount = 13;

// The set for a requested text height: the smallest set whose height range
// holds it (heights up to 7 give 6 x 7, 45 and above 32 x 48).
const VekGlyphSet& VekGlyphSetForHeight(int height);

// The sets by size, smallest first.
const VekGlyphSet& VekGlyphSetAt(int index);

// How many double-width glyphs every set has.
int VekWideGlyphCount();

// The index of a character's double-width glyph; -1 when it has none.
int VekWideGlyphIndex(char32_t code);

// The character of a double-width glyph (index from 0 to the count - 1).
char32_t VekWideGlyphCode(int index);

// The bitmap of a double-width glyph of a set; null for an index out of range.
const unsigned char* VekWideGlyph(const VekGlyphSet& set, int index);
