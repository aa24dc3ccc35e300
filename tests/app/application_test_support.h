#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/application.h"
#include "app/panel/panel_layout.h"
#include "window/tavn.h"

namespace ombrix {

// Reaches the keyboard controller's parts for the tests.
struct KeyboardControllerTestAccess {
    static KeyEventQueue& Queue(KeyboardController& c) { return c.Queue(); }
    static InfraredLink& Link(KeyboardController& c) { return c.Link(); }
};

// Reaches the Application's members for the tests.
struct ApplicationTestAccess {
    explicit ApplicationTestAccess(Application& app) : a(app) {}
    // Held by reference, so the Application must outlive this object.
    Application& a;

    std::vector<std::int32_t>& ports() { return a.portChooser.ports_; }
    std::int32_t& currentPort() { return a.portChooser.current_; }
    bool& autoPortSearch() { return a.portChooser.searching_; }
    bool& ignoreNextClick() { return a.ignoreNextClick; }
    KeyboardController& controller() { return a.controller; }
    KeyEventQueue& queue() { return KeyboardControllerTestAccess::Queue(a.controller); }
    // Any widget of the layout table, as its row's kind.
    ZizidODO::Widget* widget(PanelWidget id) { return a.WidgetOf(id); }
    ZizidODO::Text* text(PanelWidget id) { return a.TextOf(id); }
    ZizidODO::CheckBox* box(PanelWidget id) { return a.BoxOf(id); }

    ZizidODO::Text* titleLabel() { return text(PanelWidget::Title); }
    ZizidODO::Text* statusLabel() { return text(PanelWidget::Status); }
    // The message line's rows, joined by spaces where they are not empty.
    std::string messageLine() {
        std::string joined;
        for (PanelWidget id :
             {PanelWidget::Message, PanelWidget::Message2, PanelWidget::Message3, PanelWidget::Message4}) {
            const std::string& row = text(id)->label;
            if (!row.empty()) joined += (joined.empty() ? "" : " ") + row;
        }
        return joined;
    }
    ZizidODO::Text* conditionLabel() { return text(PanelWidget::Condition); }
    ZizidODO::Text* romajiLabel() { return text(PanelWidget::Romaji); }
    ZizidODO::Text* modelLabel() { return text(PanelWidget::Model); }
    ZizidODO::Text* versionLabel() { return text(PanelWidget::Version); }
    std::vector<ZizidODO::CheckBox*>& portButtons() { return a.panelMirror.portButtons_; }
    std::vector<ZizidODO::CheckBox*>& inputModeBoxes() { return a.panelMirror.inputModeBoxes_; }
    // The widgets shown only in DIRECT mode, in creation order.
    std::vector<ZizidODO::Widget*> directOnlyWidgets() {
        std::vector<ZizidODO::Widget*> list;
        for (const PanelRow& row : PanelRows()) {
            if (row.shown == PanelShown::DirectMode) list.push_back(widget(row.id));
        }
        return list;
    }
    ZizidODO::CheckBox* pauseBox() { return box(PanelWidget::Pause); }
    ZizidODO::CheckBox* zxcSpacesBox() { return box(PanelWidget::ZxcSpaces); }
    ZizidODO::CheckBox* arrowCursorBox() { return box(PanelWidget::ArrowCursor); }
    ZizidODO::CheckBox* arrowNumpadBox() { return box(PanelWidget::ArrowNumpad); }
    ZizidODO::CheckBox* arrowDiagonalBox() { return box(PanelWidget::ArrowDiagonal); }
    ZizidODO::CheckBox* autoStopBox() { return box(PanelWidget::AutoStop); }
    ZizidODO::CheckBox* translationBox() { return box(PanelWidget::Translation); }
    InfraredLink& link() { return KeyboardControllerTestAccess::Link(a.controller); }
};

// Host input and desktop as the tests script them.
struct FakeHost {
    struct Mouse {
        int kind, x, y;
    };
    std::deque<int> keys;
    // With keyEventModifiers, the modifiers of each key's event, beside keys.
    bool keyEventModifiers = false;
    std::deque<int> modifiers;
    int lastModifiers = 0;
    std::deque<int> chars;
    std::deque<Mouse> mouse;
    std::set<int> held;
    int fileDialogs = 0;
    std::vector<std::string> dialogStartFolders;
    int clipboardReads = 0;
    std::string chosenFile;
    std::function<void()> duringDialog;  // what the user does while the chooser runs
    std::vector<std::uint8_t> clipboard{0};
    std::vector<std::int32_t> portsFound;
    std::vector<std::int32_t> looks;  // the port each look was limited to; 0: none
    std::deque<std::vector<std::string>> drops;
    std::string comLogPath = "comlog.bin";
    std::function<void(const Settings&)> saveSettings;
    std::vector<std::string> windowTitles;

    AppServices Services() {
        AppServices s;
        s.input.nextKey = [this] {
            lastModifiers = Take(modifiers);
            return Take(keys);
        };
        if (keyEventModifiers) s.input.lastKeyModifiers = [this] { return lastModifiers; };
        s.input.nextChar = [this] { return Take(chars); };
        s.input.nextMouseEvent = [this](int* l, int* m, int* r, int* x, int* y) {
            *l = *m = *r = 0;
            *x = *y = 0;
            if (mouse.empty()) return static_cast<int>(TavnMouseNone);
            const Mouse e = mouse.front();
            mouse.pop_front();
            *x = e.x;
            *y = e.y;
            return e.kind;
        };
        s.input.isKeyDown = [this](int key) { return held.count(key) ? 1 : 0; };
        s.input.nextDrop = [this](std::vector<std::string>* paths) {
            if (drops.empty()) return false;
            *paths = drops.front();
            drops.pop_front();
            return true;
        };
        s.selectFile = [this](const std::string& startFolder) {
            ++fileDialogs;
            dialogStartFolders.push_back(startFolder);
            if (duringDialog) duringDialog();
            return chosenFile;
        };
        s.clipboardText = [this] {
            ++clipboardReads;
            return clipboard;
        };
        s.enumeratePorts = [this] { return portsFound; };
        s.findPortsQuietly = [this](const std::vector<std::int32_t>&, std::vector<std::string>*,
                                    std::int32_t only) {
            looks.push_back(only);
            return portsFound;
        };
        s.comLogPath = comLogPath;
        s.saveSettings = saveSettings;
        s.setWindowTitle = [this](const std::string& title) { windowTitles.push_back(title); };
        return s;
    }

    // A click is a press and a release; each takes one turn.
    void Click(int x, int y) {
        mouse.push_back({TavnMouseLeftDown, x, y});
        mouse.push_back({TavnMouseLeftUp, x, y});
    }

private:
    static int Take(std::deque<int>& q) {
        // 0 means no input, so a 0 put in the queue looks the same as an empty one.
        if (q.empty()) return 0;
        const int v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace ombrix
