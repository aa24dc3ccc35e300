#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/widget.h"

// What each widget kind draws, worked out without a GL context: Draw() turns
// a WidgetPaint into renderer calls, tests check the WidgetPaint.
namespace ZizidODO {

// Bottom of the text cell, centring a cell of height ch in a widget of height h
// (the halving truncates toward zero).
std::int32_t TextBottom(std::int32_t y, std::int32_t h, std::int32_t ch);

// Left end of a centred label of n cells of width cw; the halving rounds toward
// minus infinity, so an overflowing label sticks out one pixel more on the left
// when the difference is odd.
std::int32_t CenteredTextStart(std::int32_t x, std::int32_t w, std::int32_t cw, std::size_t n);

struct WidgetPaint {
    bool fill = false;  // filled rectangle (a checked box)
    float fillColor[4] = {0, 0, 0, 0};
    bool frame = false;  // rectangle outline, always opaque blue
    std::uint8_t textColor[4] = {0, 0, 0, 0};
    // A lamp's mark: a square of markSize at (markX, markY), top-left; filled
    // in fillColor when lit, else its outline in the same colour.
    bool mark = false;
    bool markLit = false;
    std::int32_t markX = 0;
    std::int32_t markY = 0;
    std::int32_t markSize = 0;
    std::int32_t textX = 0;  // bottom-left corner of the first glyph cell
    std::int32_t textY = 0;
};

inline constexpr float kFrameColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};

WidgetPaint PaintOfText(const Text& text, std::int32_t cw, std::int32_t ch);
WidgetPaint PaintOfPushButton(const PushButton& button, std::int32_t cw, std::int32_t ch);
WidgetPaint PaintOfCheckBox(const CheckBox& box, std::int32_t cw, std::int32_t ch);

// The widget's rectangle as a closed path of four vertices (x, y pairs):
// top-left, top-right, bottom-right, bottom-left.
void RectangleVertices(const Widget& widget, float out[8]);

}  // namespace ZizidODO
