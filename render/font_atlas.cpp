/*
 * Builds the font texture by laying a glyph set's cells out in a ten-column grid and rasterizing
 * each code into its cell. The layout and origin functions are also what the renderer uses for
 * texture coordinates, so a change of grid reaches both sides.
 */
#include "render/font_atlas.h"

#include "render/rasterize_text.h"

namespace {

constexpr int kFirstCode = 33;
constexpr int kLastCode = 127;  // an empty cell
constexpr int kColumns = 10;

int PowerOfTwoAtLeast(int n) {
    // 120 gives 128, and 128 stays 128.
    int p = 1;
    while (p < n && p < (1 << 30)) p *= 2;
    return p;
}

}  // namespace

VekAtlasLayout VekAtlasLayoutFor(int cellWidth, int cellHeight) {
    // Ten rows hold the 95 codes, the last one half full.
    return {PowerOfTwoAtLeast(kColumns * cellWidth), PowerOfTwoAtLeast(kColumns * cellHeight)};
}

void VekAtlasCellOrigin(int c, int cellWidth, int cellHeight, int* x, int* y) {
    const int k = c - kFirstCode;
    *x = (k % kColumns) * cellWidth;
    *y = (k / kColumns) * cellHeight;
}

std::vector<std::uint8_t> VekBuildAtlasImage(const VekGlyphSet& set) {
    const VekAtlasLayout layout = VekAtlasLayoutFor(set.cellWidth, set.cellHeight);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(layout.width) * layout.height * 4, 0);
    for (int c = kFirstCode; c <= kLastCode; ++c) {
        const char text[2] = {static_cast<char>(c), 0};
        int x = 0, y = 0;
        VekAtlasCellOrigin(c, set.cellWidth, set.cellHeight, &x, &y);
        VekRasterizeText(text, 255, 255, 255, 255, image.data(), layout.width, layout.height, x, y,
                         set.glyphs, set.cellWidth, set.cellHeight);
    }
    return image;
}
