// Draw() of each widget kind on the shared renderers. The layout comes from
// widget_paint.h; this file only issues the renderer calls.
#include "gui/widget_draw.h"

#include "gui/widget.h"
#include "gui/widget_paint.h"
#include "render/bitmap_font_renderer.h"
#include "render/plain_2d_renderer.h"

namespace ZizidODO {

namespace {

// Fill and frame share the four vertices, which run round the edge: the fan fills them, and the
// line loop closes itself without a fifth point. The frame is drawn second so that the fill does
// not cover it.
void DrawRectangles(const Widget& widget, const WidgetPaint& paint) {
    float vertices[8];
    RectangleVertices(widget, vertices);
    auto* plain = VekPlain2DInstance();
    VekPlain2DActivate(plain);
    VekPlain2DUseWindowCoordinates(plain, 1);
    if (paint.fill) {
        VekPlain2DSetColor(plain, paint.fillColor[0], paint.fillColor[1], paint.fillColor[2],
                           paint.fillColor[3]);
        VekPlain2DDrawArrays(plain, GL_TRIANGLE_FAN, 4, vertices);
    }
    if (paint.frame) {
        VekPlain2DSetColor(plain, kFrameColor[0], kFrameColor[1], kFrameColor[2], kFrameColor[3]);
        VekPlain2DDrawArrays(plain, GL_LINE_LOOP, 4, vertices);
    }
    VekPlain2DDeactivate(plain);
}

// Unlike the widget's rectangle, the mark uses fillColor for its outline too, so an unlit lamp
// still shows its colour.
void DrawMark(const WidgetPaint& paint) {
    if (!paint.mark) return;
    const auto x = static_cast<float>(paint.markX), y = static_cast<float>(paint.markY);
    const auto s = static_cast<float>(paint.markSize);
    float vertices[8] = {x, y, x + s, y, x + s, y + s, x, y + s};
    auto* plain = VekPlain2DInstance();
    VekPlain2DActivate(plain);
    VekPlain2DUseWindowCoordinates(plain, 1);
    VekPlain2DSetColor(plain, paint.fillColor[0], paint.fillColor[1], paint.fillColor[2], paint.fillColor[3]);
    VekPlain2DDrawArrays(plain, paint.markLit ? GL_TRIANGLE_FAN : GL_LINE_LOOP, 4, vertices);
    VekPlain2DDeactivate(plain);
}

void DrawLabel(const Widget& widget, const WidgetPaint& paint) {
    auto* font = VekFontRendererInstance();
    VekFontActivate(font);
    // Text colours are bytes from 0 to 255, whereas the plain renderer's colours are floats with
    // 1.0 as full strength.
    VekFontSetColor(font, paint.textColor[0], paint.textColor[1], paint.textColor[2], paint.textColor[3]);
    VekFontDrawString(font, paint.textX, paint.textY, widget.label.c_str());
    VekFontDeactivate(font);
}

// Measured on the same shared font that DrawLabel draws with, so the layout fits the glyphs; a
// fixed number here would put centred labels off.
std::int32_t CellWidth() {
    return VekFontCellWidth(VekFontRendererInstance());
}

std::int32_t CellHeight() {
    return VekFontCellHeight(VekFontRendererInstance());
}

}  // namespace

void Text::Draw() {
    DrawLabel(*this, PaintOfText(*this, CellWidth(), CellHeight()));
}

void PushButton::Draw() {
    const WidgetPaint paint = PaintOfPushButton(*this, CellWidth(), CellHeight());
    DrawRectangles(*this, paint);
    DrawLabel(*this, paint);
}

// One sequence serves both looks. A lamp has neither fill nor frame, so DrawRectangles issues no
// draw call, and a box that is no lamp has no mark, so DrawMark returns at once. The label comes
// last because the fill of a checked box spans the whole widget.
void CheckBox::Draw() {
    const WidgetPaint paint = PaintOfCheckBox(*this, CellWidth(), CellHeight());
    DrawRectangles(*this, paint);
    DrawMark(paint);
    DrawLabel(*this, paint);
}

// The font renderer is one shared instance, so a single call serves the labels of all widgets.
void SetFontViewport(std::int32_t width, std::int32_t height) {
    auto* font = VekFontRendererInstance();
    VekFontActivate(font);
    VekFontSetViewportSize(font, width, height);
    VekFontDeactivate(font);
}

}  // namespace ZizidODO
