#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ZizidODO is the namespace of the widget toolkit (gui/).
// Retained-mode widgets of the control panel. Widgets are created and owned by
// a Container; everything else refers to them through plain pointers that stay
// valid as long as the container lives.
namespace ZizidODO {

class Container;

class Widget {
public:
    Widget(Container* owner, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
           std::string label);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    virtual void Draw();
    virtual void OnClick();

    // Each setter marks the owner for redraw only when what the widget shows
    // changes: the same text, colour or visibility again requests nothing.
    void SetText(const std::string& text);
    void SetColor(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha);
    void Hide();
    void Show();

    std::int32_t x, y, w, h;
    std::int32_t r = 0, g = 0, b = 255, a = 255;
    std::string label;
    Container* owner;
    bool hidden = false;

protected:
    void RequestRedraw();
};

class Text : public Widget {
public:
    using Widget::Widget;
    void Draw() override;
};

class Button : public Widget {
public:
    using Widget::Widget;
};

class PushButton : public Button {
public:
    using Button::Button;
    void Draw() override;
};

class CheckBox : public Button {
public:
    using Button::Button;
    ~CheckBox() override;

    void Draw() override;
    // A plain box toggles; a group member (radio button) becomes the only
    // checked member, and clicking the checked member changes nothing.
    void OnClick() override;

    // Sets the mark directly, without consulting the group.
    void SetCheck(bool on);
    bool GetCheck() const { return checked; }

    bool checked = false;
    // A lamp: a mark beside the label, lit (filled) while checked, with no
    // frame around the widget and the label in its own colour.
    bool lamp = false;
    // Members of the exclusive group, this box included; empty for a plain box.
    std::vector<CheckBox*> group;
};

}  // namespace ZizidODO
