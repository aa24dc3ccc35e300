/*
 * Checks the glyph bitmaps and the atlas image made from them. A requested height picks one of a
 * fixed list of glyph sets, the layout functions give each glyph a cell, and the image builder
 * copies the bits there as RGBA pixels. Bitmaps hold their bottom row first, with the leftmost
 * pixel in the highest bit, and the pixel counters and position checks depend on that bit order.
 * Double-width glyphs are reached by index, with a separate lookup from character code to index.
 */
#include "render/glyph_set.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <utility>

#include "render/font_atlas.h"

namespace {

struct HeightCase {
    int height;
    int w, h;
    int atlasW, atlasH;
};

TEST(GlyphSet, RequestedHeightSelectsTheSetAndItsAtlasSize) {
    // The smallest set at least as tall as the request is chosen, so 17 gives 16 x 20; past 48 the
    // tallest one stays. The atlas sizes agree with ten by ten cells rounded up to powers of two:
    // 16 x 20 needs 160 x 200 and gets 256 x 256.
    const HeightCase cases[] = {
        {INT_MIN, 6, 7, 64, 128}, {0, 6, 7, 64, 128},     {7, 6, 7, 64, 128},     {8, 6, 8, 64, 128},
        {9, 7, 10, 128, 128},     {10, 7, 10, 128, 128},  {11, 8, 12, 128, 128},  {12, 8, 12, 128, 128},
        {13, 10, 14, 128, 256},   {14, 10, 14, 128, 256}, {15, 12, 16, 128, 256}, {16, 12, 16, 128, 256},
        {17, 16, 20, 256, 256},   {18, 16, 20, 256, 256}, {19, 16, 20, 256, 256}, {20, 16, 20, 256, 256},
        {21, 16, 24, 256, 256},   {24, 16, 24, 256, 256}, {25, 20, 28, 256, 512}, {28, 20, 28, 256, 512},
        {29, 20, 32, 256, 512},   {32, 20, 32, 256, 512}, {33, 24, 40, 256, 512}, {40, 24, 40, 256, 512},
        {41, 28, 44, 512, 512},   {44, 28, 44, 512, 512}, {45, 32, 48, 512, 512}, {INT_MAX, 32, 48, 512, 512},
    };
    for (const HeightCase& c : cases) {
        const VekGlyphSet& set = VekGlyphSetForHeight(c.height);
        EXPECT_EQ(set.cellWidth, c.w) << c.height;
        EXPECT_EQ(set.cellHeight, c.h) << c.height;
        // A wide glyph count of 0 keeps these sizes independent of how many double-width glyphs
        // there are.
        const VekAtlasLayout layout = VekAtlasLayoutFor(set.cellWidth, set.cellHeight, 0);
        EXPECT_EQ(layout.width, c.atlasW) << c.height;
        EXPECT_EQ(layout.height, c.atlasH) << c.height;
    }
}

// First byte of each row, bottom row first.
void ExpectFirstBytes(int code, const unsigned char (&expected)[12]) {
    const VekGlyphSet& set = VekGlyphSetForHeight(12);
    // With cells 8 pixels wide the first byte holds the whole row. The other three bytes of each
    // 4-byte row are not compared.
    ASSERT_EQ(set.cellWidth, 8);
    const unsigned char* glyph = set.glyphs[code];
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(glyph[row * 4], expected[row]) << static_cast<char>(code) << " row " << row;
    }
}

TEST(GlyphSet, Set8x12HasTheFixedTAndG) {
    // Bottom row first: one blank row, ten rows of stem at 0x10, then the bar 0xFE on top.
    ExpectFirstBytes('T', {0x00, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0xFE});
    ExpectFirstBytes('g', {0xFC, 0x02, 0x7E, 0xC2, 0x82, 0x82, 0x82, 0x86, 0x7A, 0x00, 0x00, 0x00});
}

int LitPixels(const VekGlyphSet& set, int code) {
    int lit = 0;
    // Pixel col is in byte col / 8, counted from the highest bit: column 10 is byte 1, shifted
    // right by 5.
    const int rowBytes = VekGlyphRowBytes(set.cellWidth);
    for (int row = 0; row < set.cellHeight; ++row)
        for (int col = 0; col < set.cellWidth; ++col)
            lit += (set.glyphs[code][row * rowBytes + col / 8] >> (7 - col % 8)) & 1;
    return lit;
}

TEST(GlyphSet, EveryPrintableGlyphHasPixelsAndNoOtherCodeHasAny) {
    for (int s = 0; s < kVekGlyphSetCount; ++s) {
        const VekGlyphSet& set = VekGlyphSetAt(s);
        // The other tests step through single-width rows with a literal 4, which holds as long as
        // this does for each set.
        ASSERT_EQ(VekGlyphRowBytes(set.cellWidth), 4);
        for (int c = 0; c < 256; ++c) {
            // The space and code 127 belong to the codes that must stay blank.
            const bool printable = c >= 0x21 && c <= 0x7E;
            EXPECT_EQ(LitPixels(set, c) > 0, printable)
                << set.cellWidth << "x" << set.cellHeight << " code " << c;
        }
    }
}

TEST(GlyphSet, CapitalsOfOneSetDiffer) {
    // Guards against a generator fault that renders one shape for every code.
    for (int s = 0; s < kVekGlyphSetCount; ++s) {
        const VekGlyphSet& set = VekGlyphSetAt(s);
        const std::size_t bytes = static_cast<std::size_t>(set.cellHeight) * 4;
        for (int a = 'A'; a <= 'Z'; ++a)
            for (int b = a + 1; b <= 'Z'; ++b)
                EXPECT_NE(std::memcmp(set.glyphs[a], set.glyphs[b], bytes), 0)
                    << set.cellWidth << "x" << set.cellHeight << " " << char(a) << char(b);
    }
}

TEST(FontAtlas, CellOfTildeInThe16x20Set) {
    // Starting at -1 shows that both outputs are written, since 0 is a valid origin.
    int x = -1, y = -1;
    VekAtlasCellOrigin('~', 16, 20, &x, &y);
    EXPECT_EQ(x, 3 * 16);
    EXPECT_EQ(y, 9 * 20);
    VekAtlasCellOrigin('!', 16, 20, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

int LitWidePixels(const VekGlyphSet& set, int index) {
    int lit = 0;
    const unsigned char* glyph = VekWideGlyph(set, index);
    // The row length must be asked for the double width: in a 20-pixel set a wide row has 40
    // pixels, more than the 4 bytes of a single row hold.
    const int rowBytes = VekGlyphRowBytes(2 * set.cellWidth);
    for (int row = 0; row < set.cellHeight; ++row)
        for (int col = 0; col < 2 * set.cellWidth; ++col)
            lit += (glyph[row * rowBytes + col / 8] >> (7 - col % 8)) & 1;
    return lit;
}

TEST(FontAtlas, ImageHoldsEachGlyphInItsCell) {
    const VekGlyphSet& set = VekGlyphSetForHeight(20);
    const VekAtlasLayout layout = VekAtlasLayoutFor(16, 20, VekWideGlyphCount());
    const std::vector<std::uint8_t> image = VekBuildAtlasImage(set);
    ASSERT_EQ(image.size(), static_cast<std::size_t>(layout.width) * layout.height * 4u);
    int lit = 0;
    // One pixel is four bytes, and all four must be 255 or all 0, so a lit pixel is opaque white
    // and an unlit one fully transparent.
    for (std::size_t i = 0; i < image.size(); i += 4) {
        const bool on = image[i] == 255;
        EXPECT_TRUE(on ? (image[i + 1] == 255 && image[i + 2] == 255 && image[i + 3] == 255)
                       : (image[i + 1] == 0 && image[i + 2] == 0 && image[i + 3] == 0));
        lit += on;
    }
    // The total catches what the position checks below don't look at: a stray pixel would raise
    // it, and glyphs overlapping on lit pixels would lower it. Code 127 is in the loop but adds
    // nothing, as it has no pixels.
    int expectedLit = 0;
    for (int c = 33; c <= 127; ++c) expectedLit += LitPixels(set, c);
    for (int i = 0; i < VekWideGlyphCount(); ++i) expectedLit += LitWidePixels(set, i);
    EXPECT_EQ(lit, expectedLit);
    // Every lit bit of '~' at its place: bitmap row r in image row 180 + r.
    auto at = [&](int x, int y) {
        return image[(static_cast<std::size_t>(y) * layout.width + x) * 4] == 255;
    };
    for (int r = 0; r < 20; ++r)
        for (int k = 0; k < 16; ++k) {
            const bool bit = (set.glyphs['~'][r * 4 + k / 8] >> (7 - k % 8)) & 1;
            EXPECT_EQ(at(48 + k, 180 + r), bit) << r << "," << k;
        }
    // And of the last double-width glyph, two cells wide.
    const int last = VekWideGlyphCount() - 1;
    int gx = 0, gy = 0;
    VekAtlasWideOrigin(last, 16, 20, &gx, &gy);
    const unsigned char* glyph = VekWideGlyph(set, last);
    for (int r = 0; r < 20; ++r)
        for (int k = 0; k < 32; ++k) {
            // The literal 4 fits here because two cells of 16 pixels are 32 bits.
            const bool bit = (glyph[r * 4 + k / 8] >> (7 - k % 8)) & 1;
            EXPECT_EQ(at(gx + k, gy + r), bit) << r << "," << k;
        }
}

TEST(WideGlyphs, CodesAreSortedAndEachFindsItsOwnGlyph) {
    ASSERT_GT(VekWideGlyphCount(), 0);
    for (int i = 0; i < VekWideGlyphCount(); ++i) {
        EXPECT_GE(VekWideGlyphCode(i), 0x80u) << i;
        if (i > 0) {
            // Strictly rising codes also rule out duplicates, without which the lookup below could
            // not return i for each code.
            EXPECT_LT(VekWideGlyphCode(i - 1), VekWideGlyphCode(i)) << i;
        }
        EXPECT_EQ(VekWideGlyphIndex(VekWideGlyphCode(i)), i);
    }
    EXPECT_EQ(VekWideGlyphIndex(U'A'), -1);
    EXPECT_EQ(VekWideGlyphIndex(0x10FFFF), -1);
    // The index equal to the count is the first one out of range and gives null.
    EXPECT_EQ(VekWideGlyph(VekGlyphSetAt(0), VekWideGlyphCount()), nullptr);
}

// Katakana and kanji that a gothic face draws alike.
bool LookAlike(char32_t a, char32_t b) {
    constexpr std::pair<char32_t, char32_t> kPairs[] = {
        {0x30FC, 0x4E00}, {0x30ED, 0x53E3}, {0x30AB, 0x529B}, {0x30A8, 0x5DE5},
        {0x30CB, 0x4E8C}, {0x30BF, 0x5915}, {0x30C8, 0x535C}, {0x30CF, 0x516B},
    };
    // Both orders are compared, so the answer does not depend on which character is passed first.
    for (const auto& [x, y] : kPairs)
        if ((a == x && b == y) || (a == y && b == x)) return true;
    return false;
}

TEST(WideGlyphs, EveryGlyphOfTheReadableSetsHasPixelsAndTheyDiffer) {
    // 8 x 12 and up: below that a kanji has too few pixels to tell apart.
    for (int s = 3; s < kVekGlyphSetCount; ++s) {
        const VekGlyphSet& set = VekGlyphSetAt(s);
        // Compares the full height at the double-width row length. With the single-width length,
        // glyphs differing in their later bytes alone could pass as equal.
        const std::size_t bytes =
            static_cast<std::size_t>(set.cellHeight) * VekGlyphRowBytes(2 * set.cellWidth);
        for (int i = 0; i < VekWideGlyphCount(); ++i) {
            EXPECT_GT(LitWidePixels(set, i), 0) << set.cellWidth << "x" << set.cellHeight << " " << i;
            // Starting at i + 1 visits each pair once and keeps a glyph from being compared with
            // itself.
            for (int j = i + 1; j < VekWideGlyphCount(); ++j)
                if (!LookAlike(VekWideGlyphCode(i), VekWideGlyphCode(j))) {
                    EXPECT_NE(std::memcmp(VekWideGlyph(set, i), VekWideGlyph(set, j), bytes), 0)
                        << set.cellWidth << "x" << set.cellHeight << " " << i << " " << j;
                }
        }
    }
}

}  // namespace
