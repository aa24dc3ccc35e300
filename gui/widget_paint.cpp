/*
 * Computes where a widget's label, frame, fill and mark go and in which colours, from the widget's
 * fields and the font's cell size alone. Each PaintOf function starts from a default WidgetPaint,
 * in which nothing is switched on, and sets what its kind needs. Coordinates are summed in 64 bits
 * and then clamped, so extreme positions end at the limits of 32 bits instead of overflowing.
 */
#include "gui/widget_paint.h"

#include <algorithm>
#include <limits>

#include "render/text_cells.h"

namespace ZizidODO {

namespace {

std::int32_t ClampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Rounds down for negative values too: -3 gives -2, where plain division would give -1.
std::int64_t FloorHalf(std::int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

std::uint8_t LowByte(std::int32_t v) {
    // Wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
    return static_cast<std::uint8_t>(v & 0xFF);
}

// The complement keeps a label readable on a fill of the widget's own colour: blue 0, 0, 255 gives
// yellow 255, 255, 0. Alpha is not complemented.
void SetTextColor(WidgetPaint& paint, const Widget& widget, bool complement) {
    const std::int32_t rgb[3] = {widget.r, widget.g, widget.b};
    for (int i = 0; i < 3; ++i) {
        paint.textColor[i] = complement ? LowByte(255 - rgb[i]) : LowByte(rgb[i]);
    }
    paint.textColor[3] = LowByte(widget.a);
}

}  // namespace

std::int32_t TextBottom(std::int32_t y, std::int32_t h, std::int32_t ch) {
    const std::int64_t diff = std::int64_t{h} - ch;
    // With y 10, h 30 and ch 16 the difference is 14, so the bottom is 40 - 7 = 33 and the cell
    // has 7 pixels free on either side.
    return ClampToInt32(std::int64_t{y} + h - diff / 2);
}

std::int32_t CenteredTextStart(std::int32_t x, std::int32_t w, std::int32_t cw, std::size_t n) {
    // A label longer than any window only needs to start far enough to the left.
    const std::int64_t cells = static_cast<std::int64_t>(std::min<std::size_t>(n, 1u << 24));
    // With x 100, w 80 and cw 8, five cells leave 40 pixels and start at 120; eleven cells are 8
    // too wide and start at 96.
    return ClampToInt32(std::int64_t{x} + FloorHalf(std::int64_t{w} - std::int64_t{cw} * cells));
}

WidgetPaint PaintOfText(const Text& text, std::int32_t /*cw*/, std::int32_t ch) {
    WidgetPaint paint;
    SetTextColor(paint, text, false);
    paint.textX = ClampToInt32(std::int64_t{text.x} + 8);
    paint.textY = TextBottom(text.y, text.h, ch);
    return paint;
}

WidgetPaint PaintOfPushButton(const PushButton& button, std::int32_t cw, std::int32_t ch) {
    WidgetPaint paint;
    paint.frame = true;
    SetTextColor(paint, button, false);
    paint.textX =
        CenteredTextStart(button.x, button.w, cw, static_cast<std::size_t>(VekTextCells(button.label)));
    paint.textY = TextBottom(button.y, button.h, ch);
    return paint;
}

WidgetPaint PaintOfCheckBox(const CheckBox& box, std::int32_t cw, std::int32_t ch) {
    WidgetPaint paint;
    // A lamp returns early with fill and frame still off; its fillColor serves the mark alone.
    if (box.lamp) {
        paint.mark = true;
        paint.markLit = box.checked;
        // Half the height, but at least 4 so that the mark stays visible on a flat widget: h 20
        // gives 10, h 6 gives 4.
        paint.markSize = std::max<std::int32_t>(4, box.h / 2);
        paint.markX = ClampToInt32(std::int64_t{box.x} + 8);
        paint.markY = ClampToInt32(std::int64_t{box.y} + (box.h - paint.markSize) / 2);
        paint.fillColor[0] = static_cast<float>(box.r) / 255.0f;
        paint.fillColor[1] = static_cast<float>(box.g) / 255.0f;
        paint.fillColor[2] = static_cast<float>(box.b) / 255.0f;
        paint.fillColor[3] = 1.0f;
        SetTextColor(paint, box, false);
        // Eight pixels past the mark: with x 100 and h 20 the mark starts at 108, is 10 wide, and
        // the text starts at 126.
        paint.textX = ClampToInt32(std::int64_t{paint.markX} + paint.markSize + 8);
        paint.textY = TextBottom(box.y, box.h, ch);
        return paint;
    }
    paint.frame = true;
    if (box.checked) {
        paint.fill = true;
        paint.fillColor[0] = static_cast<float>(box.r) / 255.0f;
        paint.fillColor[1] = static_cast<float>(box.g) / 255.0f;
        paint.fillColor[2] = static_cast<float>(box.b) / 255.0f;
        // The fill is opaque whatever the widget's own alpha, which reaches only the label.
        paint.fillColor[3] = 1.0f;
    }
    SetTextColor(paint, box, box.checked);
    paint.textX = CenteredTextStart(box.x, box.w, cw, static_cast<std::size_t>(VekTextCells(box.label)));
    paint.textY = TextBottom(box.y, box.h, ch);
    return paint;
}

void RectangleVertices(const Widget& widget, float out[8]) {
    const float left = static_cast<float>(widget.x);
    const float top = static_cast<float>(widget.y);
    // The sum is taken in 64 bits because x + w may not fit in 32.
    const float right = static_cast<float>(std::int64_t{widget.x} + widget.w);
    const float bottom = static_cast<float>(std::int64_t{widget.y} + widget.h);
    const float v[8] = {left, top, right, top, right, bottom, left, bottom};
    std::copy(v, v + 8, out);
}

}  // namespace ZizidODO
