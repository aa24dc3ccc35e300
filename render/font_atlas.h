#pragma once

#include <cstdint>
#include <vector>

#include "render/glyph_set.h"

// The bitmap font renderer's texture: codes 33 to 127 in ten columns of
// cells, code c at column (c - 33) mod 10 and row (c - 33) div 10, bitmap row
// r of a cell in image row cellRow * h + r; below them, from cell row 10 on,
// the double-width glyphs, 16 to a row of 32 cells.

struct VekAtlasLayout {
    int width;   // smallest power of two not below the columns' cell widths
    int height;  // smallest power of two not below the rows' cell heights
};

VekAtlasLayout VekAtlasLayoutFor(int cellWidth, int cellHeight, int wideGlyphs);

// Lower-left texel of the cell of code c (33 to 127).
void VekAtlasCellOrigin(int c, int cellWidth, int cellHeight, int* x, int* y);

// Lower-left texel of double-width glyph `index`.
void VekAtlasWideOrigin(int index, int cellWidth, int cellHeight, int* x, int* y);

// The RGBA image of a set and its double-width glyphs: lit pixels (255, 255,
// 255, 255), the rest 0.
std::vector<std::uint8_t> VekBuildAtlasImage(const VekGlyphSet& set);
