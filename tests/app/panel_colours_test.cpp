#include "app/panel/panel_colours.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gui/container.h"
#include "gui/widget_paint.h"

namespace ombrix {
namespace {

// Relative luminance and contrast ratio as the accessibility guideline
// defines them.
double Linear(std::int32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(std::int32_t r, std::int32_t g, std::int32_t b) {
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(PanelColours, EveryTextReachesFourAndAHalfToOneOnThePanelAndInACheckedBox) {
    const double white = Luminance(kPanelBackground.r, kPanelBackground.g, kPanelBackground.b);
    EXPECT_NEAR(Contrast(Luminance(200, 200, 0), white), 1.79, 0.01) << "the ratio as the guideline counts";
    for (const PanelColour& c : kPanelTextColours) {
        EXPECT_GE(Contrast(Luminance(c.r, c.g, c.b), white), 4.5) << c.r << "," << c.g << "," << c.b;
    }
    // The toolkit's own colour is the table's, and a checked box's label (the
    // complement of its colour, on that colour) is readable too.
    ZizidODO::Container panel;
    ZizidODO::CheckBox* box = panel.AddCheckBox(0, 0, 100, 32, "DIRECT");
    EXPECT_EQ((std::array<std::int32_t, 3>{box->r, box->g, box->b}),
              (std::array<std::int32_t, 3>{kColourText.r, kColourText.g, kColourText.b}));
    box->SetCheck(true);
    const ZizidODO::WidgetPaint paint = ZizidODO::PaintOfCheckBox(*box, 16, 20);
    const double fill = Luminance(static_cast<std::int32_t>(paint.fillColor[0] * 255),
                                  static_cast<std::int32_t>(paint.fillColor[1] * 255),
                                  static_cast<std::int32_t>(paint.fillColor[2] * 255));
    EXPECT_GE(Contrast(Luminance(paint.textColor[0], paint.textColor[1], paint.textColor[2]), fill), 4.5);
}

}  // namespace
}  // namespace ombrix
