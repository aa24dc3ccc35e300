// The renderers drawing into the real main window's back buffer (read before
// the swap), on whatever OpenGL the display offers (Mesa under Xvfb here).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "render/bitmap_font_renderer.h"
#include "render/glyph_set.h"
#include "render/pixel_scale.h"
#include "render/plain_2d_renderer.h"
#include "render/renderer_set.h"
#include "render/vek_gl.h"
#include "window/tavn.h"

namespace {

constexpr int kW = 640, kH = 480;

// The back buffer, row 0 the top row.
class Frame {
public:
    Frame() : rgba_(static_cast<std::size_t>(kW) * kH * 4) {
        // glReadPixels delivers the bottom row first, so the loop copies the rows in reverse: y =
        // 0 takes row 479 of bottomUp and y = 479 takes row 0.
        std::vector<unsigned char> bottomUp(rgba_.size());
        glReadBuffer(GL_BACK);
        // Rows must lie back to back, since the size of bottomUp and the row offsets below count
        // exactly kW * 4 bytes per row.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        for (int y = 0; y < kH; ++y)
            std::copy_n(&bottomUp[static_cast<std::size_t>(kH - 1 - y) * kW * 4], kW * 4,
                        &rgba_[static_cast<std::size_t>(y) * kW * 4]);
    }
    const unsigned char* At(int x, int y) const { return &rgba_[(static_cast<std::size_t>(y) * kW + x) * 4]; }
    // Alpha is not looked at; one colour channel below 255 is enough to count as drawn.
    bool White(int x, int y) const { return At(x, y)[0] == 255 && At(x, y)[1] == 255 && At(x, y)[2] == 255; }
    int NonWhite(int x0, int y0, int x1, int y1) const {  // in [x0, x1) x [y0, y1)
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += !White(x, y);
        return n;
    }

private:
    std::vector<unsigned char> rgba_;
};

// The window and the renderers are built by the first test that runs and shared by the rest, so a
// selected font height or a current program carries over from test to test. The window has to come
// first: the GL calls after it need its context.
void OpenOnce() {
    static bool open = false;
    if (open) return;
    TavnOpenMainWindow(0, 0, kW, kH, true);
    std::printf("GL_VERSION %s\nGL_RENDERER %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    InitRenderers();
    open = true;
}

class RenderPixels : public testing::Test {
protected:
    void SetUp() override {
        OpenOnce();
        TavnPumpEvents();
        int w = 0, h = 0;
        TavnClientSize(&w, &h);
        // Frame reads a fixed kW x kH area, so with another client size every coordinate below
        // would be off. A failed ASSERT here keeps the test body from running.
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
        glViewport(0, 0, kW, kH);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The swap waits until the body is done because Frame reads the back buffer, whose contents
    // are undefined after a swap.
    void TearDown() override { TavnSwapBuffers(); }

    // Draws text in black with the font set for that height.
    static void DrawText(int height, int x, int y, const char* text) {
        BitmapFontRenderer* font = VekFontRendererInstance();
        VekFontActivate(font);
        VekFontSelectHeight(font, height);
        VekFontSetViewportSize(font, kW, kH);
        VekFontSetColor(font, 0, 0, 0, 255);
        VekFontDrawString(font, x, y, text);
        VekFontDeactivate(font);
    }

    // Every pixel of the cell whose bottom-left corner is window pixel
    // (x, y) (y counted downward; the cell's bottom row is y - 1) is drawn
    // exactly where the glyph has a bit.
    static void ExpectGlyph(const Frame& f, const VekGlyphSet& set, int c, int x, int y) {
        int wrong = 0;
        for (int r = 0; r < set.cellHeight; ++r)
            for (int k = 0; k < set.cellWidth; ++k) {
                // A glyph row takes 4 bytes whatever the cell width, with the leftmost pixel in
                // the top bit: k = 9 reads byte r * 4 + 1 and shifts it by 6.
                const bool bit = (set.glyphs[c][r * 4 + k / 8] >> (7 - k % 8)) & 1;
                // Text is black on white, so a set bit under a white pixel, or a clear bit under a
                // drawn one, is the mismatch. Glyph row 0 is the bottom row, hence y - 1 - r.
                wrong += bit == f.White(x + k, y - 1 - r);
            }
        EXPECT_EQ(wrong, 0) << "glyph '" << static_cast<char>(c) << "' at " << x << "," << y;
    }
};

TEST_F(RenderPixels, StartUpFrameIsWhiteAndTheFontIs16x20) {
    // SetUp cleared with the start-up clear colour; building the renderers
    // drew nothing.
    const Frame f;
    EXPECT_EQ(f.NonWhite(0, 0, kW, kH), 0);
    EXPECT_EQ(VekFontCellWidth(VekFontRendererInstance()), 16);
    EXPECT_EQ(VekFontCellHeight(VekFontRendererInstance()), 20);
}

TEST_F(RenderPixels, LineLoopThroughTheCornerPixelsOutlinesTheWindow) {
    Plain2DRenderer* plain = VekPlain2DInstance();
    ASSERT_NE(plain, nullptr);
    VekPlain2DActivate(plain);
    VekPlain2DUseWindowCoordinates(plain, 1);
    VekPlain2DSetColor(plain, 0, 0, 0, 1);
    // The corners are the outermost pixels themselves, 639 and 479, not the window's size.
    const GLfloat loop[] = {0, 0, 639, 0, 639, 479, 0, 479};
    VekPlain2DDrawArrays(plain, GL_LINE_LOOP, 4, loop);
    VekPlain2DDeactivate(plain);
    const Frame f;
    EXPECT_EQ(f.NonWhite(0, 0, kW, 1), kW) << "top row";
    EXPECT_EQ(f.NonWhite(0, kH - 1, kW, kH), kW) << "bottom row";
    EXPECT_EQ(f.NonWhite(0, 0, 1, kH), kH) << "left column";
    EXPECT_EQ(f.NonWhite(kW - 1, 0, kW, kH), kH) << "right column";
    EXPECT_EQ(f.NonWhite(1, 1, kW - 1, kH - 1), 0) << "inside";
}

TEST_F(RenderPixels, FillIsRedAfterSetColorAndTheProgramStaysCurrent) {
    Plain2DRenderer* plain = VekPlain2DInstance();
    // Makes the program that Activate returns as the previous one a known 0.
    glUseProgram(0);
    const GLuint previous = VekPlain2DActivate(plain);
    EXPECT_EQ(previous, 0u);
    VekPlain2DUseWindowCoordinates(plain, 1);
    VekPlain2DSetColor(plain, 1, 0, 0, 1);
    const GLfloat rect[] = {100, 100, 200, 100, 200, 150, 100, 150};
    VekPlain2DDrawArrays(plain, GL_TRIANGLE_FAN, 4, rect);
    VekPlain2DDeactivate(plain);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), plain->program);
    const Frame f;
    const unsigned char* p = f.At(150, 120);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    // The corners lie on pixel edges, so columns 100 to 199 and rows 100 to 149 are filled: 5000
    // pixels.
    EXPECT_EQ(f.NonWhite(100, 100, 200, 150), 100 * 50);
    EXPECT_EQ(f.NonWhite(0, 0, kW, kH), 100 * 50);  // top-left origin: nothing elsewhere
}

TEST_F(RenderPixels, TextABCoversItsTwoCells) {
    DrawText(20, 10, 50, "AB");
    const Frame f;
    const VekGlyphSet& set = VekGlyphSetForHeight(20);
    ExpectGlyph(f, set, 'A', 10, 50);
    // One 16-pixel cell to the right of 'A': 10 + 16 = 26.
    ExpectGlyph(f, set, 'B', 26, 50);
    const int inCells = f.NonWhite(10, 30, 42, 50);
    EXPECT_GT(inCells, 0);
    // Equal counts for the window and for the two cells mean that nothing was drawn outside them.
    EXPECT_EQ(f.NonWhite(0, 0, kW, kH), inCells) << "pixels outside x 10-42, y 30-50";
}

TEST_F(RenderPixels, NewlineStartsOneCellLowerAtTheStartX) {
    DrawText(20, 10, 50, "A\nB");
    const Frame f;
    const VekGlyphSet& set = VekGlyphSetForHeight(20);
    ExpectGlyph(f, set, 'A', 10, 50);
    // The baseline moves down by the cell height, 50 + 20 = 70, and x returns to 10.
    ExpectGlyph(f, set, 'B', 10, 70);
    EXPECT_EQ(f.NonWhite(0, 0, kW, kH), f.NonWhite(10, 30, 26, 70));
}

TEST_F(RenderPixels, SeventyCharacterLabelDrawsInThreeBatches) {
    std::string label;
    // Runs from '!' (33) to 'f' (102), so each cell holds a different printable character and a
    // swapped or repeated one shows up.
    for (int i = 0; i < 70; ++i) label += static_cast<char>('!' + i);
    BitmapFontRenderer* font = VekFontRendererInstance();
    // The renderer is shared with the other tests, so its counter has to start from zero here.
    font->batchesDrawn = 0;
    DrawText(12, 20, 100, label.c_str());  // 8 x 12 cells: 560 pixels wide
    EXPECT_EQ(font->batchesDrawn, 3);
    const Frame f;
    const VekGlyphSet& set = VekGlyphSetForHeight(12);
    // Checking each cell also covers the places where one batch ends and the next begins.
    for (int i = 0; i < 70; ++i) ExpectGlyph(f, set, label[i], 20 + 8 * i, 100);
    EXPECT_EQ(f.NonWhite(0, 0, kW, kH), f.NonWhite(20, 88, 20 + 560, 100));
    DrawText(20, 0, 0, "");  // back to the panel's font for the other checks
}

// A frame of 320 x 239 panel pixels (text, a filled box, a frame) shown at
// factor 2 in the 640 x 480 window: every window pixel is the panel pixel
// under it, exactly (no blur, no shift), from the top-left; the two rows
// below the frame are cleared.
TEST_F(RenderPixels, ScaledFrameDoublesEveryPixelFromTheTopLeft) {
    constexpr int kPanelW = 320, kPanelH = 239, kFactor = 2;
    glViewport(0, 0, kPanelW, kPanelH);
    BitmapFontRenderer* font = VekFontRendererInstance();
    VekFontActivate(font);
    VekFontSelectHeight(font, 16);
    VekFontSetViewportSize(font, kPanelW, kPanelH);
    VekFontSetColor(font, 0, 0, 200, 255);
    VekFontDrawString(font, 7, 40, "Ready AB");
    VekFontDeactivate(font);
    Plain2DRenderer* plain = VekPlain2DInstance();
    VekPlain2DActivate(plain);
    VekPlain2DUseWindowCoordinates(plain, 1);
    VekPlain2DSetColor(plain, 1, 0, 0, 1);
    const GLfloat box[] = {100, 100, 131, 100, 131, 117, 100, 117};
    VekPlain2DDrawArrays(plain, GL_TRIANGLE_FAN, 4, box);
    VekPlain2DSetColor(plain, 0, 0, 0, 1);
    const GLfloat frame[] = {0, 0, kPanelW - 1, 0, kPanelW - 1, kPanelH - 1, 0, kPanelH - 1};
    VekPlain2DDrawArrays(plain, GL_LINE_LOOP, 4, frame);
    VekPlain2DDeactivate(plain);
    const Frame panel;  // the panel frame sits at the window's bottom-left
    const int panelTop = kH - kPanelH;
    ASSERT_GT(panel.NonWhite(7, panelTop + 24, 7 + 8 * 12, panelTop + 40), 0);

    VekScaleUpFrame(kPanelW, kPanelH, kFactor, kW, kH);
    const Frame scaled;
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const unsigned char* got = scaled.At(x, y);
            const bool inside = y < kPanelH * kFactor;
            const unsigned char white[4] = {255, 255, 255, 255};
            const unsigned char* want = inside ? panel.At(x / kFactor, panelTop + y / kFactor) : white;
            if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
                if (wrong++ == 0) firstX = x, firstY = y;
            }
        }
    EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;
    EXPECT_EQ(scaled.NonWhite(0, kPanelH * kFactor, kW, kH), 0) << "rows below the frame";
}

}  // namespace
