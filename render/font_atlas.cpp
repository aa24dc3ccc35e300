/*
 * Lays out the font texture and paints glyphs into it. The two origin functions are the single
 * source of cell positions: VekBuildAtlasImage uses them to place glyphs and the renderer uses
 * them to find the glyphs again, so a change to the grid reaches both. The layout function must
 * leave room for the cells those origins give.
 */
#include "render/font_atlas.h"

#include <algorithm>

#include "render/rasterize_text.h"

namespace {

constexpr int kFirstCode = 33;
constexpr int kLastCode = 127;  // an empty cell
constexpr int kColumns = 10;
constexpr int kNarrowRows = 10;
constexpr int kWidePerRow = 16;

// Gives 1 for n of 1 or less, and 512 for 384. The cap at 1 << 30 stops the doubling before int
// overflows.
int PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p *= 2;
    return p;
}

}  // namespace

VekAtlasLayout VekAtlasLayoutFor(int cellWidth, int cellHeight, int wideGlyphs) {
    if (wideGlyphs <= 0)
        return {PowerOfTwoAtLeast(kColumns * cellWidth), PowerOfTwoAtLeast(kColumns * cellHeight)};
    // Rounds up, so 17 glyphs take two rows.
    const int wideRows = (wideGlyphs + kWidePerRow - 1) / kWidePerRow;
    // The wide rows need 32 cells across against 10 for the narrow ones: at 12-pixel cells that is
    // 384, so the atlas becomes 512 wide.
    return {PowerOfTwoAtLeast(std::max(kColumns, 2 * kWidePerRow) * cellWidth),
            PowerOfTwoAtLeast((kNarrowRows + wideRows) * cellHeight)};
}

// 'A' is 65, so k = 32: column 2, row 3, which is (24, 48) with 12 x 16 cells.
void VekAtlasCellOrigin(int c, int cellWidth, int cellHeight, int* x, int* y) {
    const int k = c - kFirstCode;
    *x = (k % kColumns) * cellWidth;
    *y = (k / kColumns) * cellHeight;
}

// Index 17 is column 1 of the second wide row: (24, 176) with 12 x 16 cells.
void VekAtlasWideOrigin(int index, int cellWidth, int cellHeight, int* x, int* y) {
    *x = (index % kWidePerRow) * 2 * cellWidth;
    *y = (kNarrowRows + index / kWidePerRow) * cellHeight;
}

std::vector<std::uint8_t> VekBuildAtlasImage(const VekGlyphSet& set) {
    const int wideCount = VekWideGlyphCount();
    const VekAtlasLayout layout = VekAtlasLayoutFor(set.cellWidth, set.cellHeight, wideCount);
    // Starts as zeros, so unlit pixels need no writing.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(layout.width) * layout.height * 4, 0);
    for (int c = kFirstCode; c <= kLastCode; ++c) {
        const char text[2] = {static_cast<char>(c), 0};
        int x = 0, y = 0;
        VekAtlasCellOrigin(c, set.cellWidth, set.cellHeight, &x, &y);
        VekRasterizeText(text, 255, 255, 255, 255, image.data(), layout.width, layout.height, x, y,
                         set.glyphs, set.cellWidth, set.cellHeight);
    }
    const int w = 2 * set.cellWidth, rowBytes = VekGlyphRowBytes(w);
    for (int i = 0; i < wideCount; ++i) {
        const unsigned char* glyph = VekWideGlyph(set, i);
        int x = 0, y = 0;
        VekAtlasWideOrigin(i, set.cellWidth, set.cellHeight, &x, &y);
        for (int row = 0; row < set.cellHeight; ++row)
            for (int k = 0; k < w; ++k) {
                // The leftmost pixel is the high bit: k = 10 tests mask 0x20 of the row's second
                // byte.
                if (!(glyph[row * rowBytes + k / 8] & (0x80 >> (k % 8)))) continue;
                std::uint8_t* p = &image[(static_cast<std::size_t>(y + row) * layout.width + x + k) * 4];
                std::fill(p, p + 4, std::uint8_t{255});
            }
    }
    return image;
}
