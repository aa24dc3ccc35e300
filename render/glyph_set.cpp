/*
 * Serves a fixed-cell glyph set for a text height, and double-width bitmaps by character code. The
 * first request for a set fills per-code pointer tables over the constant bitmaps; later requests
 * reuse them, so the references handed out stay valid while the program runs. A double-width
 * lookup takes two steps: a binary search turns the code into an index, and arithmetic on the
 * chosen set's cell size turns the index into a bitmap.
 */
#include "render/glyph_set.h"

#include <algorithm>
#include <array>

#include "render/glyph_bits.h"
#include "render/wide_glyph_bits.h"

namespace {

struct SetSource {
    int maxHeight;  // largest requested height served by the set
    int w;
    int h;
    const unsigned char* bits;
    const unsigned char* wideBits;
};

constexpr int kAnyHeight = 0x7FFFFFFF;

// Rows must ascend by maxHeight, because the height search stops at the first row that reaches the
// request: height 9 passes 7 and 8 and gets the 7 x 10 set.
constexpr SetSource kSources[kVekGlyphSetCount] = {
    {7, 6, 7, kVekGlyphBits6x7, kVekWideGlyphBits6x7},
    {8, 6, 8, kVekGlyphBits6x8, kVekWideGlyphBits6x8},
    {10, 7, 10, kVekGlyphBits7x10, kVekWideGlyphBits7x10},
    {12, 8, 12, kVekGlyphBits8x12, kVekWideGlyphBits8x12},
    {14, 10, 14, kVekGlyphBits10x14, kVekWideGlyphBits10x14},
    {16, 12, 16, kVekGlyphBits12x16, kVekWideGlyphBits12x16},
    {20, 16, 20, kVekGlyphBits16x20, kVekWideGlyphBits16x20},
    {24, 16, 24, kVekGlyphBits16x24, kVekWideGlyphBits16x24},
    {28, 20, 28, kVekGlyphBits20x28, kVekWideGlyphBits20x28},
    {32, 20, 32, kVekGlyphBits20x32, kVekWideGlyphBits20x32},
    {40, 24, 40, kVekGlyphBits24x40, kVekWideGlyphBits24x40},
    {44, 28, 44, kVekGlyphBits28x44, kVekWideGlyphBits28x44},
    {kAnyHeight, 32, 48, kVekGlyphBits32x48, kVekWideGlyphBits32x48},
};

// The bitmap of every code without pixels; large enough for the tallest set.
constexpr unsigned char kEmptyGlyph[48 * 4] = {};

struct Tables {
    std::array<std::array<const unsigned char*, 256>, kVekGlyphSetCount> glyphs;
    std::array<VekGlyphSet, kVekGlyphSetCount> sets;
};

const Tables& AllTables() {
    // The sets point into t.glyphs, so the tables must stay in this one static object; a copy's
    // sets would still point here.
    static Tables t{};
    // A local static's initialiser runs once, even with concurrent first callers, so the fill is
    // never repeated.
    static const bool built = [] {
        for (int s = 0; s < kVekGlyphSetCount; ++s) {
            const SetSource& src = kSources[s];
            // In the 16 x 20 set a glyph takes 20 * 4 = 80 bytes, so 'A' (0x41, k = 32) starts at
            // byte 2560.
            const int glyphBytes = src.h * VekGlyphRowBytes(src.w);
            for (int c = 0; c < 256; ++c) {
                const int k = c - kVekFirstGlyph;
                t.glyphs[s][c] = (k >= 0 && k < kVekGlyphCount) ? src.bits + k * glyphBytes : kEmptyGlyph;
            }
            t.sets[s] = {src.w, src.h, t.glyphs[s].data(), src.wideBits};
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

int VekWideGlyphCount() {
    return kVekWideGlyphCount;
}

int VekWideGlyphIndex(char32_t code) {
    const char32_t* end = kVekWideGlyphCodes + kVekWideGlyphCount;
    // Needs the codes in ascending order; the search gives the first code not below the wanted
    // one, hence the test for equality.
    const char32_t* at = std::lower_bound(kVekWideGlyphCodes, end, code);
    return at != end && *at == code ? static_cast<int>(at - kVekWideGlyphCodes) : -1;
}

char32_t VekWideGlyphCode(int index) {
    return index >= 0 && index < kVekWideGlyphCount ? kVekWideGlyphCodes[index] : 0;
}

const unsigned char* VekWideGlyph(const VekGlyphSet& set, int index) {
    if (index < 0 || index >= kVekWideGlyphCount) return nullptr;
    // In the 20 x 28 set the 40-pixel rows take 8 bytes, so a glyph takes 224.
    const int glyphBytes = set.cellHeight * VekGlyphRowBytes(2 * set.cellWidth);
    return set.wideGlyphs + static_cast<std::ptrdiff_t>(index) * glyphBytes;
}
