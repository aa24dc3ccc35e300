#pragma once

#include <cstdint>
#include <vector>

#include "render/glyph_set.h"

// The bitmap font renderer's texture: codes 33 to 127 in ten columns of
// cells, code c at column (c - 33) mod 10 and row (c - 33) div 10, bitmap row
// r of a cell in image row cellRow * h + r.

struct VekAtlasLayout {
    int width;   // smallest power of two not below 10 cell widths
    int height;  // smallest power of two not below 10 cell heights
};

VekAtlasLayout VekAtlasLayoutFor(int cellWidth, int cellHeight);

// Lower-left texel of the cell of code c (33 to 127).
void VekAtlasCellOrigin(int c, int cellWidth, int cellHeight, int* x, int* y);

// The RGBA image: lit pixels (255, 255, 255, 255), the rest 0.
std::vector<std::uint8_t> VekBuildAtlasImage(const VekGlyphSet& set);
