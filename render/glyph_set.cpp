/*
 * Maps a requested text height to a built-in glyph set and gives each set a pointer for all 256
 * character codes, so that callers can index by any byte. The pointer tables are filled on first
 * use and then live as long as the program.
 */
#include "render/glyph_set.h"

#include <array>

#include "render/glyph_bits.h"

namespace {

struct SetSource {
    int maxHeight;  // largest requested height served by the set
    int w;
    int h;
    const unsigned char* bits;
};

constexpr int kAnyHeight = 0x7FFFFFFF;

// Heights must ascend, since VekGlyphSetForHeight takes the first row that fits; 17 passes 16 and
// gets 16 x 20.
constexpr SetSource kSources[kVekGlyphSetCount] = {
    {7, 6, 7, kVekGlyphBits6x7},
    {8, 6, 8, kVekGlyphBits6x8},
    {10, 7, 10, kVekGlyphBits7x10},
    {12, 8, 12, kVekGlyphBits8x12},
    {14, 10, 14, kVekGlyphBits10x14},
    {16, 12, 16, kVekGlyphBits12x16},
    {20, 16, 20, kVekGlyphBits16x20},
    {24, 16, 24, kVekGlyphBits16x24},
    {28, 20, 28, kVekGlyphBits20x28},
    {32, 20, 32, kVekGlyphBits20x32},
    {40, 24, 40, kVekGlyphBits24x40},
    {44, 28, 44, kVekGlyphBits28x44},
    {kAnyHeight, 32, 48, kVekGlyphBits32x48},
};

// The bitmap of every code without pixels; large enough for the tallest set.
constexpr unsigned char kEmptyGlyph[48 * 4] = {};

struct Tables {
    std::array<std::array<const unsigned char*, 256>, kVekGlyphSetCount> glyphs;
    std::array<VekGlyphSet, kVekGlyphSetCount> sets;
};

const Tables& AllTables() {
    static Tables t{};
    // The initializer of a static local runs once, even when several threads come first together.
    static const bool built = [] {
        for (int s = 0; s < kVekGlyphSetCount; ++s) {
            const SetSource& src = kSources[s];
            const int glyphBytes = src.h * VekGlyphRowBytes(src.w);
            for (int c = 0; c < 256; ++c) {
                const int k = c - kVekFirstGlyph;
                // In the 12 x 16 set a glyph takes 16 * 4 = 64 bytes, so 'A' (k = 32) starts at
                // byte 2048.
                t.glyphs[s][c] = (k >= 0 && k < kVekGlyphCount) ? src.bits + k * glyphBytes : kEmptyGlyph;
            }
            t.sets[s] = {src.w, src.h, t.glyphs[s].data()};
        }
        return true;
    }();
    (void)built;
    return t;
}

}  // namespace

const VekGlyphSet& VekGlyphSetForHeight(int height) {
    for (int s = 0; s < kVekGlyphSetCount; ++s) {
        if (height <= kSources[s].maxHeight) return AllTables().sets[s];
    }
    return AllTables().sets[kVekGlyphSetCount - 1];
}

const VekGlyphSet& VekGlyphSetAt(int index) {
    if (index < 0) index = 0;
    if (index >= kVekGlyphSetCount) index = kVekGlyphSetCount - 1;
    return AllTables().sets[index];
}
