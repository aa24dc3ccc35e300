#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/widget.h"

namespace ZizidODO {

// Owns the widgets of one panel, hit-tests clicks and remembers whether
// anything visible changed since the last DrawAll.
class Container {
public:
    Container() = default;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    Text* AddText(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const std::string& label);
    PushButton* AddPushButton(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                              const std::string& label);
    CheckBox* AddCheckBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                          const std::string& label);

    // Every box in the list gets the whole list as its group.
    static void MakeExclusiveGroup(const std::vector<CheckBox*>& boxes);

    // Every visible widget under the point (edges included) gets OnClick, in
    // creation order; the last one hit becomes lastClicked. A miss changes nothing.
    void Click(std::int32_t px, std::int32_t py);
    Widget* GetLastClicked() const { return lastClicked; }
    Widget* TakeLastClicked();

    // Draws the visible widgets in creation order into the caller's frame.
    void DrawAll();

    bool needRedraw = false;
    Widget* lastClicked = nullptr;
    std::vector<std::shared_ptr<Widget>> widgets;

private:
    template <class T>
    T* Add(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const std::string& label);
};

// Hit rule of Click: both edges belong to the rectangle.
bool HitsRectangle(const Widget& widget, std::int32_t px, std::int32_t py);

}  // namespace ZizidODO
