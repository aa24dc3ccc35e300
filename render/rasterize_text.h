#pragma once

#include <cstdint>

// Draws text into an RGBA image of 8-bit channels (row 0 first) with a glyph
// table of fixed w x h cells: the first glyph's bottom-left pixel at (x, y),
// y growing with the image rows, each character w pixels right of the last.
// Lit bits write the colour; everything outside the image is clipped.
void VekRasterizeText(const char* text, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                      std::uint8_t alpha, std::uint8_t* image, int imageWidth, int imageHeight, int x, int y,
                      const unsigned char* const* glyphs, int cellWidth, int cellHeight);
