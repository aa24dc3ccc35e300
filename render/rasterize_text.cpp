/*
 * Stamps text into a pixel image by testing one glyph bit per pixel and clipping each cell to the
 * image.
 */
#include "render/rasterize_text.h"

#include <algorithm>
#include <cstddef>

#include "render/glyph_set.h"

void VekRasterizeText(const char* text, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                      std::uint8_t alpha, std::uint8_t* image, int imageWidth, int imageHeight, int x, int y,
                      const unsigned char* const* glyphs, int cellWidth, int cellHeight) {
    if (!text || !image || !glyphs || cellWidth <= 0 || cellHeight <= 0 || imageWidth <= 0 ||
        imageHeight <= 0)
        return;
    const int bytesPerRow = VekGlyphRowBytes(cellWidth);
    // With y = -3 the loop starts at glyph row 3, which lands on image row 0.
    const int firstRow = y < 0 ? -y : 0;  // glyph rows below the image
    const std::uint8_t colour[4] = {red, green, blue, alpha};
    for (; *text && x < imageWidth; ++text, x += cellWidth) {
        // Skipped characters, here and for a null glyph, still advance x by one cell.
        if (x + cellWidth <= 0) continue;
        // The cast keeps bytes above 127 from becoming negative indexes.
        const unsigned char* glyph = glyphs[static_cast<unsigned char>(*text)];
        if (!glyph) continue;
        for (int row = firstRow; row < cellHeight && y + row < imageHeight; ++row) {
            const unsigned char* bits = glyph + static_cast<std::ptrdiff_t>(row) * bytesPerRow;
            std::uint8_t* line = image + (static_cast<std::size_t>(y + row) * imageWidth) * 4;
            for (int k = std::max(0, -x); k < cellWidth && x + k < imageWidth; ++k) {
                // The leftmost pixel is the highest bit: k = 10 tests 0x20 in bits[1].
                if (bits[k / 8] & (0x80 >> (k % 8))) std::copy(colour, colour + 4, line + (x + k) * 4);
            }
        }
    }
}
