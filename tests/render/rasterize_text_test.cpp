#include "render/rasterize_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kW = 3, kH = 2;  // cell

// 'a': a full 3 x 2 block; 'b': only the bottom-left pixel, bits beyond the
// cell width set (they must be ignored).
const unsigned char kBlock[kH * 4] = {0xE0, 0, 0, 0, 0xE0, 0, 0, 0};
const unsigned char kCorner[kH * 4] = {0x9F, 0xFF, 0, 0, 0x1F, 0xFF, 0, 0};
const unsigned char kEmpty[kH * 4] = {};

struct Table {
    const unsigned char* glyphs[256];
    Table() {
        for (auto& g : glyphs) g = kEmpty;
        glyphs['a'] = kBlock;
        glyphs['b'] = kCorner;
    }
};

// The image as text, top image row (highest index) first; '#' where written.
std::string Draw(const char* text, int x, int y, int width = 8, int height = 4) {
    static const Table table;
    // One pixel of margin each side catches writes outside the image.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width * height + 2) * 4, 0);
    std::uint8_t* image = buffer.data() + 4;
    VekRasterizeText(text, 10, 20, 30, 40, image, width, height, x, y, table.glyphs, kW, kH);
    EXPECT_EQ(buffer[0] + buffer[1] + buffer[2] + buffer[3], 0) << "written before the image";
    EXPECT_EQ(buffer[buffer.size() - 1], 0) << "written after the image";
    std::string out;
    for (int row = height - 1; row >= 0; --row) {
        for (int col = 0; col < width; ++col) {
            const std::uint8_t* p = image + (row * width + col) * 4;
            out += (p[0] == 10 && p[1] == 20 && p[2] == 30 && p[3] == 40) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

TEST(VekRasterizeText, DrawsGlyphsSideBySideFromTheBottomLeft) {
    // 'a' at columns 1-3, 'b' at 4-6 (one pixel), the space at 7-9, 'a' at 10
    // (cut by the image edge); glyph row 0 goes to image row 1.
    EXPECT_EQ(Draw("ab a", 1, 1, 11),
              "...........\n"
              ".###......#\n"
              ".####.....#\n"
              "...........\n");
}

TEST(VekRasterizeText, ClipsAtEveryEdge) {
    struct Case {
        const char* text;
        int x, y;
        const char* expected;
    };
    const Case cases[] = {
        // left: the first column of the block is outside
        {"a", -1, 0, "........\n........\n##......\n##......\n"},
        // bottom: the glyph's bottom row is below row 0
        {"a", 0, -1, "........\n........\n........\n###.....\n"},
        // right: only the block's first two columns fit
        {"a", 6, 0, "........\n........\n......##\n......##\n"},
        // top: only the block's bottom row fits
        {"a", 0, 3, "###.....\n........\n........\n........\n"},
        // far left: the first cells are wholly outside, the third one shows
        {"aba", -6, 0, "........\n........\n###.....\n###.....\n"},
        // entirely outside
        {"a", 8, 0, "........\n........\n........\n........\n"},
        {"a", 0, 4, "........\n........\n........\n........\n"},
        {"a", 0, -2, "........\n........\n........\n........\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Draw(c.text, c.x, c.y), c.expected) << c.text << " at " << c.x << "," << c.y;
    }
}

TEST(VekRasterizeText, CodesAbove127AndNullsAreSafe) {
    static const Table table;
    std::vector<std::uint8_t> image(16 * 4, 0);
    VekRasterizeText("\xff\x80", 1, 1, 1, 1, image.data(), 4, 4, 0, 0, table.glyphs, kW, kH);
    VekRasterizeText(nullptr, 1, 1, 1, 1, image.data(), 4, 4, 0, 0, table.glyphs, kW, kH);
    VekRasterizeText("a", 1, 1, 1, 1, nullptr, 4, 4, 0, 0, table.glyphs, kW, kH);
    for (std::uint8_t v : image) EXPECT_EQ(v, 0);
}

}  // namespace
