#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/application.h"
#include "window/tavn.h"

namespace ombrix {

// Reaches the Application's members for the tests.
struct ApplicationTestAccess {
    explicit ApplicationTestAccess(Application& app) : a(app) {}
    Application& a;

    std::vector<std::int32_t>& ports() { return a.ports; }
    std::int32_t& currentPort() { return a.currentPort; }
    bool& autoPortSearch() { return a.autoPortSearch; }
    bool& ignoreNextClick() { return a.ignoreNextClick; }
    ZizidODO::Text* titleLabel() { return a.titleLabel; }
    ZizidODO::Text* statusLabel() { return a.statusLabel; }
    ZizidODO::Text* conditionLabel() { return a.conditionLabel; }
    ZizidODO::Text* romajiLabel() { return a.romajiLabel; }
    ZizidODO::Text* modelLabel() { return a.modelLabel; }
    ZizidODO::Text* versionLabel() { return a.versionLabel; }
    std::vector<ZizidODO::CheckBox*>& portButtons() { return a.portButtons; }
    std::vector<ZizidODO::CheckBox*>& inputModeBoxes() { return a.inputModeBoxes; }
    std::vector<ZizidODO::Widget*>& directOnlyWidgets() { return a.directOnlyWidgets; }
    ZizidODO::CheckBox* pauseBox() { return a.pauseBox; }
    ZizidODO::CheckBox* zxcSpacesBox() { return a.zxcSpacesBox; }
    ZizidODO::CheckBox* arrowCursorBox() { return a.arrowCursorBox; }
    ZizidODO::CheckBox* arrowNumpadBox() { return a.arrowNumpadBox; }
    ZizidODO::CheckBox* arrowDiagonalBox() { return a.arrowDiagonalBox; }
    ZizidODO::CheckBox* autoStopBox() { return a.autoStopBox; }
    ZizidODO::CheckBox* translationBox() { return a.translationBox; }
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
    int clipboardReads = 0;
    std::string chosenFile;
    std::vector<std::uint8_t> clipboard{0};
    std::vector<std::int32_t> portsFound;
    std::string comLogPath = "comlog.bin";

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
        s.selectFile = [this] {
            ++fileDialogs;
            return chosenFile;
        };
        s.clipboardText = [this] {
            ++clipboardReads;
            return clipboard;
        };
        s.enumeratePorts = [this] { return portsFound; };
        s.comLogPath = comLogPath;
        return s;
    }

    // A click is a press and a release; each takes one turn.
    void Click(int x, int y) {
        mouse.push_back({TavnMouseLeftDown, x, y});
        mouse.push_back({TavnMouseLeftUp, x, y});
    }

private:
    static int Take(std::deque<int>& q) {
        if (q.empty()) return 0;
        const int v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace ombrix
