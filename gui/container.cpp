/*
 * Creates the widgets of a panel, keeps them in creation order and runs clicks and drawing along
 * that list. The pointers handed out stay owned by the container and are good only while it holds
 * the widget. Widgets set needRedraw when they change, and DrawAll clears it.
 */
#include "gui/container.h"

namespace ZizidODO {

template <class T>
T* Container::Add(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const std::string& label) {
    auto widget = std::make_shared<T>(this, x, y, w, h, label);
    // Taken before the move, which leaves the shared pointer empty.
    T* raw = widget.get();
    widgets.push_back(std::move(widget));
    return raw;
}

Text* Container::AddText(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                         const std::string& label) {
    return Add<Text>(x, y, w, h, label);
}

PushButton* Container::AddPushButton(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                     const std::string& label) {
    return Add<PushButton>(x, y, w, h, label);
}

CheckBox* Container::AddCheckBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                 const std::string& label) {
    return Add<CheckBox>(x, y, w, h, label);
}

// Leaves the check marks as they are. A null entry is skipped here but stays in the copied lists,
// so CheckBox::OnClick tests for null too.
void Container::MakeExclusiveGroup(const std::vector<CheckBox*>& boxes) {
    for (CheckBox* box : boxes) {
        if (box != nullptr) {
            box->group = boxes;
        }
    }
}

bool HitsRectangle(const Widget& widget, std::int32_t px, std::int32_t py) {
    // 64-bit sums: a rectangle near the limits of int32 must not wrap around.
    const std::int64_t right = std::int64_t{widget.x} + widget.w;
    const std::int64_t bottom = std::int64_t{widget.y} + widget.h;
    // With x 10 and w 5 the columns 10 to 15 hit, so widgets that share an edge both get the
    // click.
    return widget.x <= px && px <= right && widget.y <= py && py <= bottom;
}

void Container::Click(std::int32_t px, std::int32_t py) {
    // Going by index and asking for the size each time keeps the loop valid if an OnClick adds
    // widgets.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        Widget* widget = widgets[i].get();
        if (widget->hidden || !HitsRectangle(*widget, px, py)) {
            continue;
        }
        widget->OnClick();
        lastClicked = widget;
    }
}

// Forgets the widget as it returns it, so one click is acted on once; null when nothing was hit
// since.
Widget* Container::TakeLastClicked() {
    Widget* widget = lastClicked;
    lastClicked = nullptr;
    return widget;
}

void Container::DrawAll() {
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        Widget* widget = widgets[i].get();
        if (!widget->hidden) {
            widget->Draw();
        }
    }
    needRedraw = false;
}

}  // namespace ZizidODO
