#pragma once

// The double-width glyphs, as tools/fontgen writes them: every character
// beyond ASCII that the program's texts use, in code order, and for each of
// the 13 cell sizes their bitmaps two cells wide, each glyph cell height rows
// from the bottom row up, VekGlyphRowBytes(2 * cell width) bytes a row, bit 7
// of a row's first byte the leftmost pixel.

extern const int kVekWideGlyphCount;
extern const char32_t kVekWideGlyphCodes[];

extern const unsigned char kVekWideGlyphBits6x7[];
extern const unsigned char kVekWideGlyphBits6x8[];
extern const unsigned char kVekWideGlyphBits7x10[];
extern const unsigned char kVekWideGlyphBits8x12[];
extern const unsigned char kVekWideGlyphBits10x14[];
extern const unsigned char kVekWideGlyphBits12x16[];
extern const unsigned char kVekWideGlyphBits16x20[];
extern const unsigned char kVekWideGlyphBits16x24[];
extern const unsigned char kVekWideGlyphBits20x28[];
extern const unsigned char kVekWideGlyphBits20x32[];
extern const unsigned char kVekWideGlyphBits24x40[];
extern const unsigned char kVekWideGlyphBits28x44[];
extern const unsigned char kVekWideGlyphBits32x48[];
