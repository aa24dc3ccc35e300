#pragma once

// The bitmaps of the 13 built-in glyph sets, as tools/fontgen writes them:
// glyphs '!' to '~' in code order, each cell height rows from the bottom row
// up, 4 bytes a row, bit 7 of a row's first byte the leftmost pixel.

inline constexpr int kVekFirstGlyph = 0x21;
inline constexpr int kVekGlyphCount = 0x7E - 0x21 + 1;

extern const unsigned char kVekGlyphBits6x7[kVekGlyphCount * 7 * 4];
extern const unsigned char kVekGlyphBits6x8[kVekGlyphCount * 8 * 4];
extern const unsigned char kVekGlyphBits7x10[kVekGlyphCount * 10 * 4];
extern const unsigned char kVekGlyphBits8x12[kVekGlyphCount * 12 * 4];
extern const unsigned char kVekGlyphBits10x14[kVekGlyphCount * 14 * 4];
extern const unsigned char kVekGlyphBits12x16[kVekGlyphCount * 16 * 4];
extern const unsigned char kVekGlyphBits16x20[kVekGlyphCount * 20 * 4];
extern const unsigned char kVekGlyphBits16x24[kVekGlyphCount * 24 * 4];
extern const unsigned char kVekGlyphBits20x28[kVekGlyphCount * 28 * 4];
extern const unsigned char kVekGlyphBits20x32[kVekGlyphCount * 32 * 4];
extern const unsigned char kVekGlyphBits24x40[kVekGlyphCount * 40 * 4];
extern const unsigned char kVekGlyphBits28x44[kVekGlyphCount * 44 * 4];
extern const unsigned char kVekGlyphBits32x48[kVekGlyphCount * 48 * 4];
