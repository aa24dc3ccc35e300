#include "gui/widget_paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/container.h"

namespace ZizidODO {
namespace {

TEST(WidgetPaint, TextBottomCentresTheCellTruncatingTowardZero) {
    struct Case {
        int y, h, ch, expected;
    };
    const Case cases[] = {
        {10, 32, 20, 36},  // 6 pixels above and below the cell
        {10, 20, 20, 30},  // cell fills the widget
        {10, 32, 19, 36},  // odd difference: cell top at y + 7, rounded up
        {10, 10, 20, 25},  // cell taller than the widget
        {10, 11, 20, 25},  // odd negative difference truncates toward zero
        {-5, 32, 20, 21},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextBottom(c.y, c.h, c.ch), c.expected) << c.y << " " << c.h << " " << c.ch;
    }
}

TEST(WidgetPaint, CenteredTextStartRoundsTowardMinusInfinity) {
    struct Case {
        int x, w, cw;
        std::size_t n;
        int expected;
    };
    const Case cases[] = {
        {100, 64, 16, 2, 116},  // fits: 16 pixels each side
        {100, 65, 16, 4, 100},  // odd surplus of 1 rounds down
        {100, 64, 16, 5, 92},   // 16 pixels too wide: 8 out on each side
        {100, 63, 16, 4, 99},   // odd overflow of 1: the extra pixel sticks out on the left
        {100, 64, 16, 0, 132},  // empty label
        {-10, 0, 16, 3, -34},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CenteredTextStart(c.x, c.w, c.cw, c.n), c.expected) << c.w << " " << c.n;
    }
}

std::vector<int> Bytes(const std::uint8_t (&c)[4]) {
    return {c[0], c[1], c[2], c[3]};
}
std::vector<float> Floats(const float (&c)[4]) {
    return {c[0], c[1], c[2], c[3]};
}

TEST(WidgetPaint, TextIsIndentedLeftAlignedWithoutFrame) {
    Container panel;
    Text* text = panel.AddText(40, 100, 200, 32, "A LONG LABEL THAT OVERFLOWS ITS RECTANGLE");
    text->SetColor(256 + 10, 20, 30, 40);  // low eight bits of each
    const WidgetPaint paint = PaintOfText(*text, 16, 20);
    EXPECT_FALSE(paint.frame);
    EXPECT_FALSE(paint.fill);
    EXPECT_EQ(paint.textX, 48);
    EXPECT_EQ(paint.textY, 126);
    EXPECT_EQ(Bytes(paint.textColor), (std::vector<int>{10, 20, 30, 40}));
}

TEST(WidgetPaint, PushButtonIsABlueFrameWithCentredTextInItsOwnColour) {
    Container panel;
    PushButton* button = panel.AddPushButton(8, 8, 96, 32, "EXIT");
    button->SetColor(255, 0, 0, 255);
    const WidgetPaint paint = PaintOfPushButton(*button, 16, 20);
    EXPECT_TRUE(paint.frame);
    EXPECT_FALSE(paint.fill);
    EXPECT_EQ(paint.textX, 8 + 16);
    EXPECT_EQ(paint.textY, 8 + 32 - 6);
    EXPECT_EQ(Bytes(paint.textColor), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Floats(kFrameColor), (std::vector<float>{0, 0, 1, 1}));
}

TEST(WidgetPaint, CheckedBoxIsFilledInItsColourWithComplementedText) {
    Container panel;
    CheckBox* box = panel.AddCheckBox(0, 0, 64, 32, "ON");

    WidgetPaint paint = PaintOfCheckBox(*box, 16, 20);
    EXPECT_TRUE(paint.frame);
    EXPECT_FALSE(paint.fill);
    EXPECT_EQ(Bytes(paint.textColor), (std::vector<int>{0, 0, 255, 255}));

    box->SetCheck(true);
    paint = PaintOfCheckBox(*box, 16, 20);
    EXPECT_TRUE(paint.fill);
    EXPECT_EQ(Floats(paint.fillColor), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(Bytes(paint.textColor), (std::vector<int>{255, 255, 0, 255}));

    box->SetColor(51, 102, 0, 128);  // alpha of the fill is always opaque
    paint = PaintOfCheckBox(*box, 16, 20);
    EXPECT_EQ(Floats(paint.fillColor), (std::vector<float>{0.2f, 0.4f, 0.0f, 1.0f}));
    EXPECT_EQ(Bytes(paint.textColor), (std::vector<int>{204, 153, 255, 128}));
    EXPECT_EQ(paint.textX, 16);
    EXPECT_EQ(paint.textY, 26);
}

// A lamp does not look like a selected button: no frame, no filled box, the
// label in its own colour; only the mark beside it is lit.
TEST(WidgetPaint, ALampIsAMarkBesideItsLabelLitWhileChecked) {
    Container panel;
    CheckBox* lamp = panel.AddCheckBox(280, 100, 160, 32, "KANA LOCK");
    lamp->lamp = true;
    for (const bool lit : {false, true}) {
        lamp->SetCheck(lit);
        const WidgetPaint paint = PaintOfCheckBox(*lamp, 16, 20);
        EXPECT_FALSE(paint.fill) << lit;
        EXPECT_FALSE(paint.frame) << lit;
        EXPECT_TRUE(paint.mark) << lit;
        EXPECT_EQ(paint.markLit, lit);
        EXPECT_EQ(Bytes(paint.textColor), (std::vector<int>{0, 0, 255, 255})) << lit;
        EXPECT_EQ(Floats(paint.fillColor), (std::vector<float>{0, 0, 1, 1})) << lit;
        // The mark sits inside the widget, left of the label.
        EXPECT_GE(paint.markX, lamp->x);
        EXPECT_GE(paint.markY, lamp->y);
        EXPECT_LE(paint.markY + paint.markSize, lamp->y + lamp->h);
        EXPECT_GE(paint.textX, paint.markX + paint.markSize);
    }
}

TEST(WidgetPaint, RectangleRunsClockwiseFromTheTopLeft) {
    Container panel;
    PushButton* button = panel.AddPushButton(10, 20, 30, 40, "");
    float v[8];
    RectangleVertices(*button, v);
    EXPECT_EQ(std::vector<float>(v, v + 8), (std::vector<float>{10, 20, 40, 20, 40, 60, 10, 60}));
}

}  // namespace
}  // namespace ZizidODO
