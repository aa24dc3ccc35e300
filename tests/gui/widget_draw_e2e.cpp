// The widgets drawn for real: main window, shared renderers, and the pixels
// read back from the frame before it is presented.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/container.h"
#include "gui/widget_draw.h"
#include "render/renderer_set.h"
#include "render/vek_gl.h"
#include "window/tavn.h"

namespace ZizidODO {
namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kRed{255, 0, 0};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// One frame of the panel, read back from the back buffer, y counted from the top.
class Frame {
public:
    explicit Frame(Container& panel) {
        TavnClientSize(&width_, &height_);
        SetFontViewport(width_, height_);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(0, 0, width_, height_);
        panel.DrawAll();
        glFinish();
        pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        TavnSwapBuffers();
        SaveIfAsked();
    }
    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    // Pixels of that colour inside [x0, x1) x [y0, y1).
    int Count(Rgb colour, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += At(x, y) == colour;
            }
        }
        return n;
    }
    // A horizontal or vertical frame edge may land on either pixel next to the
    // boundary it runs along.
    bool EdgeNear(Rgb colour, int x, int y) const {
        for (int dy = -1; dy <= 0; ++dy) {
            for (int dx = -1; dx <= 0; ++dx) {
                if (At(x + dx, y + dy) == colour) {
                    return true;
                }
            }
        }
        return false;
    }
    int width() const { return width_; }

private:
    // With OMBRIX_GUI_SHOTS set to a folder, each frame is also saved there as a PPM image.
    void SaveIfAsked() const {
        static int count = 0;
        const char* dir = std::getenv("OMBRIX_GUI_SHOTS");
        if (dir == nullptr) {
            return;
        }
        const std::string name = std::string(dir) + "/frame" + std::to_string(++count) + ".ppm";
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
            std::fprintf(f, "P6\n%d %d\n255\n", width_, height_);
            for (int y = 0; y < height_; ++y) {
                for (int x = 0; x < width_; ++x) {
                    const Rgb c = At(x, y);
                    const unsigned char rgb[3] = {static_cast<unsigned char>(c.r),
                                                  static_cast<unsigned char>(c.g),
                                                  static_cast<unsigned char>(c.b)};
                    std::fwrite(rgb, 1, 3, f);
                }
            }
            std::fclose(f);
        }
    }
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

class WidgetDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TavnOpenMainWindow(0, 0, 640, 480, true);
        InitRenderers();
    }
};

TEST_F(WidgetDrawing, FramesFillsAndTextLandWhereTheLayoutSays) {
    Container panel;
    panel.AddPushButton(16, 16, 128, 32, "EXIT");
    CheckBox* checked = panel.AddCheckBox(16, 64, 192, 32, "TRANSLATION");
    checked->SetCheck(true);
    panel.AddCheckBox(16, 112, 128, 32, "DIRECT");
    panel.AddText(16, 160, 300, 32, "LABEL");
    PushButton* hidden = panel.AddPushButton(300, 16, 64, 32, "HIDE");
    hidden->Hide();

    const Frame frame(panel);
    ASSERT_EQ(frame.width(), 640);

    // Push button: blue frame on all four sides, white inside outside the text.
    EXPECT_TRUE(frame.EdgeNear(kBlue, 80, 16));
    EXPECT_TRUE(frame.EdgeNear(kBlue, 80, 48));
    EXPECT_TRUE(frame.EdgeNear(kBlue, 16, 32));
    EXPECT_TRUE(frame.EdgeNear(kBlue, 144, 32));
    EXPECT_EQ(frame.At(30, 30), kWhite);
    // "EXIT": 4 cells of 16 x 20 centred at x 48..112, bottom at y 42.
    const int textBlue = frame.Count(kBlue, 48, 22, 112, 42);
    EXPECT_GT(textBlue, 40);
    EXPECT_EQ(frame.Count(kBlue, 18, 18, 143, 47), textBlue) << "text outside its cells";

    // Checked box: solid blue with yellow text, framed in blue.
    EXPECT_EQ(frame.At(20, 68), kBlue);
    EXPECT_EQ(frame.At(200, 90), kBlue);
    const int tx = 16 + (192 - 16 * 11) / 2;
    EXPECT_GT(frame.Count(kYellow, tx, 70, tx + 16 * 11, 90), 100);
    EXPECT_EQ(frame.Count(kWhite, 18, 66, 207, 95), 0);

    // Unchecked box: white inside, blue text.
    EXPECT_EQ(frame.At(20, 116), kWhite);
    EXPECT_TRUE(frame.EdgeNear(kBlue, 16, 128));
    EXPECT_GT(frame.Count(kBlue, 16 + 16, 118, 16 + 16 + 96, 138), 40);

    // Label: no frame, text from x + 8.
    EXPECT_EQ(frame.At(16, 176), kWhite);
    EXPECT_EQ(frame.Count(kBlue, 0, 150, 24, 200), 0);
    EXPECT_GT(frame.Count(kBlue, 24, 166, 24 + 80, 186), 40);

    // Hidden widget: nothing at all.
    EXPECT_EQ(frame.Count(kBlue, 290, 0, 380, 60), 0);
}

TEST_F(WidgetDrawing, OwnColourTintsTheTextButNeverTheFrame) {
    Container panel;
    PushButton* button = panel.AddPushButton(16, 16, 128, 32, "EXIT");
    CheckBox* box = panel.AddCheckBox(16, 64, 128, 32, "ON");
    button->SetColor(255, 0, 0, 255);
    box->SetColor(255, 0, 0, 255);
    box->SetCheck(true);
    const Frame frame(panel);
    EXPECT_TRUE(frame.EdgeNear(kBlue, 80, 16));
    EXPECT_GT(frame.Count(kRed, 48, 22, 112, 42), 40);
    EXPECT_EQ(frame.Count(kBlue, 48, 22, 112, 42), 0);
    // Red fill, cyan (complement) text, blue frame.
    EXPECT_EQ(frame.At(20, 68), kRed);
    EXPECT_GT(frame.Count(Rgb{0, 255, 255}, 64, 70, 96, 90), 40);
    EXPECT_TRUE(frame.EdgeNear(kBlue, 80, 64));
}

TEST_F(WidgetDrawing, EmptyLabelDrawsOnlyTheFrameAndAWideLabelOverflowsBothSides) {
    Container panel;
    panel.AddPushButton(100, 16, 64, 32, "");
    panel.AddPushButton(200, 100, 32, 32, "WIDE");  // 64 pixels of text on a 32-pixel button
    const Frame frame(panel);
    EXPECT_EQ(frame.Count(kBlue, 102, 18, 163, 47), 0);
    EXPECT_GT(frame.Count(kBlue, 184, 106, 200, 126), 10);
    EXPECT_GT(frame.Count(kBlue, 233, 106, 248, 126), 10);
    EXPECT_EQ(frame.Count(kBlue, 160, 100, 183, 132), 0);
    EXPECT_EQ(frame.Count(kBlue, 249, 100, 270, 132), 0);
}

}  // namespace
}  // namespace ZizidODO
