// The control panel: its widgets, built from the layout table, and what a
// turn does with the keyboard, the mouse and the widget clicked.
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/panel/panel_colours.h"
#include "app/panel/panel_labels.h"
#include "base/user_message.h"
#include "keyboard/fm77av_key.h"
#include "window/host_key.h"
#include "window/tavn.h"

namespace ombrix {

void Application::BuildPanel() {
    // Built afresh each time, for instance when the ports changed; the
    // refresh then brings every widget in line with the controller.
    panel.widgets.clear();
    panel.lastClicked = nullptr;
    PanelMirror::Widgets widgets{};
    std::vector<ZizidODO::CheckBox*> portButtons;
    std::vector<ZizidODO::CheckBox*> inputModeBoxes;

    constexpr std::int32_t h = kPanelRowHeight;
    const std::vector<std::int32_t>& ports = portChooser.Ports();
    const std::int32_t base = PanelRowBase(ports.size());
    std::vector<ZizidODO::CheckBox*> arrowBoxes;
    for (const PanelRow& row : PanelRows()) {
        const std::int32_t y = row.belowPorts ? base + row.y : row.y;
        ZizidODO::Widget* widget = nullptr;
        switch (row.kind) {
            case WidgetKind::Text:
                widget = panel.AddText(row.x, y, row.w, h, PanelLabel(row));
                break;
            case WidgetKind::PushButton:
                widget = panel.AddPushButton(row.x, y, row.w, h, PanelLabel(row));
                break;
            case WidgetKind::CheckBox:
            case WidgetKind::Lamp: {
                ZizidODO::CheckBox* box = panel.AddCheckBox(row.x, y, row.w, h, PanelLabel(row));
                box->lamp = row.kind == WidgetKind::Lamp;
                box->SetCheck(row.checked);
                if (row.group == PanelGroup::InputMode) inputModeBoxes.push_back(box);
                if (row.group == PanelGroup::Arrows) arrowBoxes.push_back(box);
                widget = box;
                break;
            }
            case WidgetKind::PortRow:
                if (ports.size() < 2) break;
                panel.AddText(row.x, y, row.w, h, row.text);
                for (std::size_t i = 0; i < ports.size(); ++i) {
                    const auto x = kFirstPortBoxX + kPortBoxStep * static_cast<std::int32_t>(i);
                    ZizidODO::CheckBox* box =
                        panel.AddCheckBox(x, y, kPortBoxWidth, h, std::to_string(ports[i]));
                    box->SetCheck(ports[i] == portChooser.Current());
                    portButtons.push_back(box);
                }
                ZizidODO::Container::MakeExclusiveGroup(portButtons);
                break;
        }
        widgets[static_cast<std::size_t>(row.id)] = widget;
    }
    ZizidODO::Container::MakeExclusiveGroup(inputModeBoxes);
    ZizidODO::Container::MakeExclusiveGroup(arrowBoxes);
    // The first refresh writes every widget: it hides what the mode and
    // auto-typing do not show.
    panelMirror.Attach(widgets, std::move(portButtons), std::move(inputModeBoxes));
    TextOf(PanelWidget::Condition)->SetColor(kColourReady.r, kColourReady.g, kColourReady.b, kColourReady.a);
    for (PanelWidget id :
         {PanelWidget::Message, PanelWidget::Message2, PanelWidget::Message3, PanelWidget::Message4}) {
        TextOf(id)->SetColor(kColourMessage.r, kColourMessage.g, kColourMessage.b, kColourMessage.a);
    }
    BoxOf(PanelWidget::Pause)->SetCheck(controller.IsPaused());

    panel.needRedraw = true;
}

void Application::ProcessUserInput() {
    const HostInput& in = services.input;
    const int key = in.nextKey ? in.nextKey() : 0;
    // A quick Shift+ESC is over before the keys are read: the key's own
    // modifiers decide.
    bool shift = false, ctrl = false;
    if (in.lastKeyModifiers) {
        const int modifiers = in.lastKeyModifiers();
        shift = (modifiers & kTavnKeyShift) != 0;
        ctrl = (modifiers & kTavnKeyCtrl) != 0;
    } else {
        shift = IsHostKeyDown(hostkey::SHIFT);
        ctrl = IsHostKeyDown(hostkey::CTRL);
    }
    if (key == hostkey::ESC && (shift || ctrl)) RequestExit();

    int left = 0, middle = 0, right = 0, x = 0, y = 0;
    const int kind = in.nextMouseEvent ? in.nextMouseEvent(&left, &middle, &right, &x, &y) : TavnMouseNone;
    if (kind == TavnMouseLeftUp) {
        if (ignoreNextClick) {
            ignoreNextClick = false;
        } else {
            panel.Click(x, y);
        }
    } else if (kind == TavnMouseLeftDown) {
        ignoreNextClick = false;
    }

    ZizidODO::Widget* clicked = panel.GetLastClicked();
    // A click on a port or DEMO connects anew, which resets the options: only
    // a request that sets an option changes what the settings keep (Do).
    HandleClick(clicked);
    panel.TakeLastClicked();
    HoldKeptOptions();

    std::vector<std::string> dropped;
    if (in.nextDrop && in.nextDrop(&dropped)) TypeDroppedFiles(dropped);

    const int typed = in.nextChar ? in.nextChar() : 0;
    if (IsLearningKeys()) {
        LearnKeyPresses();  // what was typed meanwhile is not sent
    } else {
        controller.ProcessTypedCharacter(typed);
        controller.ProcessKeyDown(key, shift, ctrl, false);
    }
    LookAtMapFiles();
    ReadPads();
    controller.ProcessHeldKeys();
}

// A click is its row's request; a switch asks for the state the click gave
// its box. Shift+KANA: a tap the lock belief ignores, for an FM77AV switched
// by hand.
void Application::HandleClick(ZizidODO::Widget* c) {
    if (c == nullptr) return;
    for (const PanelRow& row : PanelRows()) {
        if (c != WidgetOf(row.id) || row.request == RequestKind::None) continue;
        Request request = Request::Of(row.request, row.requestValue);
        if (row.kind == WidgetKind::CheckBox) request.on = BoxOf(row.id)->GetCheck();
        if (row.id == PanelWidget::Kana && IsHostKeyDown(hostkey::SHIFT))
            request = Request::Of(RequestKind::RealignKanaLock);
        // A click that cannot be done now says why (PASTE while the transmitter is away).
        const RequestOutcome outcome = Do(request);
        if (!outcome.done) Report(outcome.reason);
        return;
    }
    const std::vector<ZizidODO::CheckBox*>& portButtons = panelMirror.PortButtons();
    if (portButtons.empty() || portButtons.size() != portChooser.Ports().size()) return;
    for (std::size_t i = 0; i < portButtons.size(); ++i) {
        if (c == portButtons[i]) {
            Do(Request::Of(RequestKind::ChoosePort, portChooser.Ports()[i]));
            return;
        }
    }
}

}  // namespace ombrix
