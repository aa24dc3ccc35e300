/*
 * Holds what widgets share and how check boxes react to clicks. Changes go through setters that
 * ask the owning container for a redraw only when a value really differs, so a caller may set the
 * same text every turn at no cost in drawing.
 */
#include "gui/widget.h"

#include <utility>

#include "gui/container.h"

namespace ZizidODO {

Widget::Widget(Container* owner_, std::int32_t x_, std::int32_t y_, std::int32_t w_, std::int32_t h_,
               std::string label_)
    : x(x_), y(y_), w(w_), h(h_), label(std::move(label_)), owner(owner_) {}

Widget::~Widget() = default;

void Widget::Draw() {}

void Widget::OnClick() {}

void Widget::RequestRedraw() {
    // A widget without a container still works; it has nobody to ask for a redraw.
    if (owner != nullptr) {
        owner->needRedraw = true;
    }
}

void Widget::SetText(const std::string& text) {
    if (text == label) return;
    label = text;
    RequestRedraw();
}

void Widget::SetColor(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha) {
    if (red == r && green == g && blue == b && alpha == a) return;
    r = red;
    g = green;
    b = blue;
    a = alpha;
    RequestRedraw();
}

void Widget::Hide() {
    if (!hidden) {
        hidden = true;
        RequestRedraw();
    }
}

void Widget::Show() {
    if (hidden) {
        hidden = false;
        RequestRedraw();
    }
}

CheckBox::~CheckBox() = default;

void CheckBox::OnClick() {
    // Without a group the box is a plain switch.
    if (group.empty()) {
        checked = !checked;
        RequestRedraw();
        return;
    }
    // In a group a click on the checked box does nothing, so clicking cannot leave the group
    // without a choice.
    if (checked) {
        return;
    }
    for (CheckBox* member : group) {
        if (member != nullptr && member->checked) {
            member->checked = false;
            member->RequestRedraw();
        }
    }
    checked = true;
    RequestRedraw();
}

// Leaves the rest of the group alone, unlike a click; a caller that checks a grouped box must
// uncheck the others.
void CheckBox::SetCheck(bool on) {
    if (on != checked) {
        checked = on;
        RequestRedraw();
    }
}

}  // namespace ZizidODO
