#pragma once

// The built-in fixed-cell glyph sets of the bitmap font renderer.

// One set: 256 bitmaps indexed by character code (only '!' to '~' have
// pixels). A bitmap is cellHeight rows from the bottom row up, each
// VekGlyphRowBytes(cellWidth) bytes, bit 7 of a row's first byte leftmost.
struct VekGlyphSet {
    int cellWidth;
    int cellHeight;
    const unsigned char* const* glyphs;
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
