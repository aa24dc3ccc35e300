#include "window/tavn_scale.h"

#include <gtest/gtest.h>

#include <cmath>

#include "window/tavn.h"

namespace {

TEST(TavnScale, DesktopSettingsGiveAWholeFactor) {
    const double nan = std::nan("");
    const struct {
        const char* gdkScale;
        const char* xftDpi;
        double displayDpi;
        int factor;
    } rows[] = {
        {nullptr, nullptr, 0, 1},      // nothing known
        {nullptr, nullptr, 96, 1},     //
        {nullptr, nullptr, 191.9, 1},  // the whole part, not the nearest
        {nullptr, nullptr, 192, 2},    //
        {nullptr, nullptr, nan, 1},    //
        {nullptr, nullptr, 5000, 8},   // at most kTavnMaxScale
        {nullptr, "192", 96, 2},       // Xft.dpi before the display's DPI
        {nullptr, " 288.0\t", 96, 3},  // blanks around, a fraction
        {nullptr, "144", 288, 1},      //
        {nullptr, "72", 288, 1},       // below 96: 1
        {nullptr, "192dpi", 96, 1},    // not a number: passed over
        {nullptr, "", 192, 2},         //
        {nullptr, "-192", 192, 2},     //
        {"2", "96", 96, 2},            // GDK_SCALE first
        {"1", "192", 192, 1},          //
        {"0", "192", 96, 2},           // out of range: passed over
        {"9", nullptr, 96, 1},         //
        {"2x", nullptr, 96, 1},        //
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TavnDesktopScale(row.gdkScale, row.xftDpi, row.displayDpi), row.factor)
            << (row.gdkScale ? row.gdkScale : "-") << " / " << (row.xftDpi ? row.xftDpi : "-") << " / "
            << row.displayDpi;
    }
}

TEST(TavnScale, WindowPixelsBecomePanelPixelsRoundedDown) {
    TavnUseScale(2);
    EXPECT_EQ(TavnScale(), 2);
    EXPECT_EQ(TavnToPanelPixels(1279), 639);
    EXPECT_EQ(TavnToPanelPixels(1), 0);
    EXPECT_EQ(TavnToPanelPixels(-1), -1);  // left of the client area stays outside it
    EXPECT_EQ(TavnToWindowPixels(658), 1316);
    TavnUseScale(0);  // the desktop's: the factor stays until the backend notes one
    EXPECT_EQ(TavnRequestedScale(), 0);
    TavnNoteScale(3);
    EXPECT_EQ(TavnToPanelPixels(-3), -1);
    EXPECT_EQ(TavnToPanelPixels(-4), -2);
    TavnUseScale(1);
    EXPECT_EQ(TavnScale(), 1);
    EXPECT_EQ(TavnToPanelPixels(-5), -5);
}

}  // namespace
