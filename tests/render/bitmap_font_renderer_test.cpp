/*
 * Checks the bitmap font renderer without a real GL context, by running it against a fake that
 * records the entry points loaded through the loader. Creation compiles the shaders and selects a
 * first size, selecting a height builds an atlas when the cell size changes, and drawing fills
 * vertex arrays one batch at a time. The tests read those arrays and counters from the renderer
 * after a draw call, so they see what the last batch left behind. Two further tests run without
 * the fixture: one passes a null renderer, the other has no GL 2.0 functions.
 */
#include "render/bitmap_font_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "render/font_atlas.h"
#include "render/glyph_set.h"
#include "tests/render/fake_gl.h"
#include "tests/support/captured_stdout.h"

using ombrix::CapturedStdout;

namespace {

// Encodes in one to three bytes, so c must not exceed U+FFFF. U+4DFF becomes E4 B7 BF.
std::string Utf8(char32_t c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    if (c < 0x800) return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

class BitmapFontRendererTest : public testing::Test {
protected:
    void SetUp() override {
        // Order matters: installing the fake resets g_fakeGl, so the names are filled in
        // afterwards, and creation, which looks them up, comes last. Within each map the locations
        // differ, so two names mixed up by the renderer would show in its output.
        InstallFakeGl();
        g_fakeGl.attributes = {{"vertex", 0}, {"pixelOffset", 1}, {"texCoord", 2}, {"texCoordRange", 3}};
        g_fakeGl.uniforms = {{"viewportWid", 0}, {"viewportHei", 1},   {"windowCoord", 2},
                             {"projection", 3},  {"modelView", 4},     {"color", 5},
                             {"texture", 6},     {"viewportOrigin", 7}};
        CapturedStdout captured;
        font = VekCreateBitmapFontRenderer();
        creationOutput = captured.Take();
        // If this fails the test body is skipped but TearDown still runs, and deleting a null
        // renderer does nothing.
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override { VekDeleteBitmapFontRenderer(font); }

    // Pixel offset of vertex v of glyph slot g in the batch.
    std::pair<float, float> Offset(int g, int v) const {
        // Three vertices per glyph and two floats per vertex: slot 2, vertex 1 is vertex 7, at
        // floats 14 and 15. A slot matches the place among the drawn glyphs while the string fits
        // in one batch.
        const int i = 3 * g + v;
        return {font->pixelOffsets[2 * i], font->pixelOffsets[2 * i + 1]};
    }

    BitmapFontRenderer* font = nullptr;
    std::string creationOutput;
};

TEST_F(BitmapFontRendererTest, CreationReportsBuildAndLocationsAndSelects12x16) {
    EXPECT_EQ(
        creationOutput,
        "Compile Status 1 Info Log Length 1\nError Message: \n"
        "Compile Status 1 Info Log Length 1\nError Message: \n"
        "Link Status 1 Info Log Length 1\nError Message: \n"
        "Verify locations\n"
        "uniformViewportWidPos: 0\nuniformViewportHeiPos: 1\nuniformWindowCoordPos: 2\n"
        "uniformProjectionPos: 3\nuniformModelViewPos: 4\nuniformColorPos: 5\nuniformTexturePos: 6\n"
        "uniformViewportOriginPos: 7\n"
        "attribVertexPos: 0\nattribPixelOffsetPos: 1\nattribTexCoordPos: 2\nattribTexCoordRangePos: 3\n");
    // Its own sources: no version line, no shared header.
    ASSERT_EQ(g_fakeGl.sources.size(), 2u);
    // The map is ordered by shader name, so begin() is the shader with the lower number. Searching
    // backwards from position 0 can match at the very start alone, which makes this a test for the
    // first line.
    EXPECT_EQ(g_fakeGl.sources.begin()->second.rfind("uniform mat4 projection;\n", 0), 0u);
    EXPECT_EQ(g_fakeGl.sources.rbegin()->second.rfind("uniform float viewportWid;\n", 0), 0u);
    EXPECT_EQ(VekFontCellWidth(font), 12);
    EXPECT_EQ(VekFontCellHeight(font), 16);
    const VekAtlasLayout layout = VekAtlasLayoutFor(12, 16, VekWideGlyphCount());
    EXPECT_EQ(font->atlasWidth, layout.width);
    EXPECT_EQ(font->atlasHeight, layout.height);
    EXPECT_EQ(font->atlasBuilds, 1);
    EXPECT_EQ(font->windowCoordMode, 1);
}

TEST_F(BitmapFontRendererTest, HeightsOfOneSetShareTheAtlas) {
    VekFontSelectHeight(font, 17);
    EXPECT_EQ(font->atlasBuilds, 2);
    // 17 to 20 all select the 16 x 20 set, so the atlas built for 17 serves them all.
    for (int h : {18, 20, 19}) VekFontSelectHeight(font, h);
    EXPECT_EQ(font->atlasBuilds, 2);
    EXPECT_EQ(VekFontCellWidth(font), 16);
    EXPECT_EQ(VekFontCellHeight(font), 20);
    const VekAtlasLayout layout = VekAtlasLayoutFor(16, 20, VekWideGlyphCount());
    EXPECT_EQ(font->atlasWidth, layout.width);
    EXPECT_EQ(font->atlasHeight, layout.height);
    VekFontSelectHeight(font, 15);
    // Height 15 selects 12 x 16 again, the size chosen at creation, and still costs a build: an
    // atlas that was replaced is not kept.
    EXPECT_EQ(font->atlasBuilds, 3);
}

TEST_F(BitmapFontRendererTest, BatchesHold32Glyphs) {
    VekFontSelectHeight(font, 20);
    const std::string label70(70, 'X');
    VekFontDrawString(font, 0, 20, label70.c_str());
    // 70 glyphs make 32 + 32 + 6. The 64 below fill two batches exactly and must not add an empty
    // third. The counter adds up over calls, hence the resets.
    EXPECT_EQ(font->batchesDrawn, 3);
    font->batchesDrawn = 0;
    VekFontDrawString(font, 0, 20, std::string(64, 'X').c_str());
    EXPECT_EQ(font->batchesDrawn, 2);
    font->batchesDrawn = 0;
    VekFontDrawString(font, 0, 20, " \t\n\x7f\x80");  // nothing to draw
    EXPECT_EQ(font->batchesDrawn, 0);
}

TEST_F(BitmapFontRendererTest, PenMovesByCellsForNewlineTabAndSpace) {
    VekFontSelectHeight(font, 20);
    VekFontDrawString(font, 10, 50, "A\nB\tC D");
    // A at (0,0); newline: B at (0,-20); tab: C four cells on; space: D one more.
    EXPECT_EQ(Offset(0, 0), (std::pair<float, float>{0, 0}));
    EXPECT_EQ(Offset(1, 0), (std::pair<float, float>{0, -20}));
    // The tab adds four cells to the pen and does not go to a tab stop: after B the pen is at 16,
    // so C stands at 80, where a stop every four cells would give 64.
    EXPECT_EQ(Offset(2, 0), (std::pair<float, float>{16 + 64, -20}));
    EXPECT_EQ(Offset(3, 0), (std::pair<float, float>{16 + 64 + 16 + 16, -20}));
    // The triangle: twice the cell to the right and up.
    EXPECT_EQ(Offset(0, 1), (std::pair<float, float>{32, 0}));
    // With corners (0,0), (32,0) and (0,40) the cell's far corner (16,20) lies just on the slanted
    // edge, so one triangle covers the whole cell.
    EXPECT_EQ(Offset(0, 2), (std::pair<float, float>{0, 40}));
    // All vertices sit at the string's position.
    EXPECT_EQ(font->positions[0], 10.0f);
    EXPECT_EQ(font->positions[1], 50.0f);
    EXPECT_EQ(font->positions[2], 0.0f);
}

TEST_F(BitmapFontRendererTest, GlyphTexCoordsSpanItsCellWithTwiceTheCellForTheTriangle) {
    VekFontSelectHeight(font, 20);
    VekFontDrawString(font, 0, 0, "~");
    // '~': column 3, row 9 of 16 x 20 cells.
    const float W = static_cast<float>(font->atlasWidth), H = static_cast<float>(font->atlasHeight);
    // Column 3 starts at 3 * 16 = 48 and row 9 at 9 * 20 = 180. s1 and t1 are the cell's end, s2
    // and t2 lie one cell further, as the triangle is twice the cell.
    const float s0 = 48 / W, s1 = 64 / W, s2 = 80 / W;
    const float t0 = 180 / H, t1 = 200 / H, t2 = 220 / H;
    const float* tc = font->texCoords;
    EXPECT_EQ(tc[0], s0);
    EXPECT_EQ(tc[1], t0);
    EXPECT_EQ(tc[2], s2);
    EXPECT_EQ(tc[3], t0);
    EXPECT_EQ(tc[4], s0);
    EXPECT_EQ(tc[5], t2);
    for (int v = 0; v < 3; ++v) {
        // All three vertices carry the same bounds, so a value interpolated between them stays
        // constant over the triangle.
        const float* range = &font->texCoordRanges[4 * v];
        EXPECT_EQ(range[0], s0);
        EXPECT_EQ(range[1], s1);
        EXPECT_EQ(range[2], t0);
        EXPECT_EQ(range[3], t1);
    }
}

TEST_F(BitmapFontRendererTest, WideCharactersTakeTwoCellsAndTheirGlyphsTwoCellsOfTheAtlas) {
    ASSERT_GT(VekWideGlyphCount(), 1);
    VekFontSelectHeight(font, 20);
    const int last = VekWideGlyphCount() - 1;
    std::string text = "A";
    text += Utf8(VekWideGlyphCode(last));
    text += "B";
    // U+4DFF serves as the character without a glyph. It moves the pen by two cells but takes no
    // slot in the batch, so C is slot 3.
    text += Utf8(0x4E00 - 1);
    text += "C";
    VekFontDrawString(font, 0, 0, text.c_str());
    // A, the wide glyph two cells on, B, a character without a glyph (two
    // blank cells), C.
    EXPECT_EQ(Offset(0, 0), (std::pair<float, float>{0, 0}));
    EXPECT_EQ(Offset(1, 0), (std::pair<float, float>{16, 0}));
    EXPECT_EQ(Offset(2, 0), (std::pair<float, float>{48, 0}));
    EXPECT_EQ(Offset(3, 0), (std::pair<float, float>{48 + 16 + 32, 0}));
    EXPECT_EQ(Offset(1, 1), (std::pair<float, float>{16 + 64, 0}));
    int gx = 0, gy = 0;
    VekAtlasWideOrigin(last, 16, 20, &gx, &gy);
    const float W = static_cast<float>(font->atlasWidth), H = static_cast<float>(font->atlasHeight);
    // Four floats per vertex and three vertices per glyph, so slot 1, the wide glyph, starts at
    // vertex 3. Its range is 32 pixels wide, two cells of 16.
    const float* range = &font->texCoordRanges[4 * 3];
    EXPECT_EQ(range[0], gx / W);
    EXPECT_EQ(range[1], (gx + 32) / W);
    EXPECT_EQ(range[2], gy / H);
    EXPECT_EQ(range[3], (gy + 20) / H);
    EXPECT_LE(gy + 20, font->atlasHeight);
}

TEST_F(BitmapFontRendererTest, ActivatingTwiceWarnsOnce) {
    CapturedStdout captured;
    VekFontActivate(font);
    VekFontActivate(font);
    VekFontDeactivate(font);
    VekFontActivate(font);
    EXPECT_EQ(captured.Take(), "Warning!  Bitmap font renderer is already activated.\n");
    // Three activations with four attributes each make 12, so the activation that warns enables
    // the arrays as well.
    EXPECT_EQ(g_fakeGl.Count("glEnableVertexAttribArray"), 12);
}

TEST_F(BitmapFontRendererTest, ViewportSizeIsSentOnlyWhenItChanges) {
    // SetUp has already made calls, so the difference is what counts: one for the width and one
    // for the height, and none for the repeated size.
    const int before = g_fakeGl.Count("glUniform1f");
    VekFontSetViewportSize(font, 640, 480);
    VekFontSetViewportSize(font, 640, 480);
    EXPECT_EQ(g_fakeGl.Count("glUniform1f") - before, 2);
    EXPECT_EQ(font->viewportWidth, 640);
    EXPECT_EQ(font->viewportHeight, 480);
}

TEST(BitmapFontRendererNull, NullRendererIsANoOpWithUnitCells) {
    InstallFakeGl();
    // The cell size is 1 rather than 0, so dividing by it stays defined without a renderer.
    EXPECT_EQ(VekFontCellWidth(nullptr), 1);
    EXPECT_EQ(VekFontCellHeight(nullptr), 1);
    VekFontActivate(nullptr);
    VekFontSetColor(nullptr, 1, 2, 3, 4);
    VekFontSetViewportSize(nullptr, 640, 480);
    VekFontSelectHeight(nullptr, 20);
    VekFontDrawString(nullptr, 0, 0, "AB");
    VekFontDeactivate(nullptr);
    VekDeleteBitmapFontRenderer(nullptr);
    EXPECT_EQ(g_fakeGl.calls.size(), 0u);
}

TEST(BitmapFontRendererNoGl20, CreatesAndDrawsNothingWithoutCrashing) {
    InstallGl11Only();
    CapturedStdout captured;
    BitmapFontRenderer* font = VekCreateBitmapFontRenderer();
    VekFontActivate(font);
    VekFontSelectHeight(font, 20);
    VekFontDrawString(font, 0, 0, "AB");
    VekFontDeactivate(font);
    VekDeleteBitmapFontRenderer(font);
    // Taken after the delete, so the text covers the renderer's whole life. The searches then pick
    // out single lines in any order.
    const std::string out = captured.Take();
    EXPECT_NE(out.find("Function glCreateShader unavailable.\n"), std::string::npos);
    EXPECT_NE(out.find("Compile Status 99999 Info Log Length 99999\n"), std::string::npos);
    EXPECT_NE(out.find("attribVertexPos: -1\n"), std::string::npos);
    EXPECT_EQ(out.find("glActiveTexture"), std::string::npos);
}

}  // namespace
