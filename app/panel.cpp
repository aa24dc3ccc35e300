// The control panel: its widgets, built from the layout table, and what a
// turn does with the keyboard, the mouse and the widget clicked.
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/com_log_file.h"
#include "app/panel_labels.h"
#include "base/user_message.h"
#include "keyboard/fm77av_key.h"
#include "window/host_key.h"
#include "window/tavn.h"

namespace ombrix {

// Walks the layout table once, adds the widgets of each row and files the row's own widget under
// its id. Boxes that exclude one another are gathered on the way and grouped after the loop, when
// all of them exist.
void Application::BuildPanel() {
    // Built afresh each time, for instance when the ports changed; the
    // refresh then brings every widget in line with the controller.
    panel.widgets.clear();
    // It may point to a widget from the list just cleared, which ProcessUserInput would otherwise
    // hand to HandleClick.
    panel.lastClicked = nullptr;
    PanelMirror::Widgets widgets{};
    std::vector<ZizidODO::CheckBox*> portButtons;
    std::vector<ZizidODO::CheckBox*> inputModeBoxes;

    constexpr std::int32_t h = kPanelRowHeight;
    const std::vector<std::int32_t>& ports = portChooser.Ports();
    const std::int32_t base = PanelRowBase(ports.size());
    std::vector<ZizidODO::CheckBox*> arrowBoxes;
    for (const PanelRow& row : PanelRows()) {
        // Rows under the port row move with the number of ports: with a base of 100, such a row
        // with y 20 lands at 120, while a row not marked belowPorts stays at 20.
        const std::int32_t y = row.belowPorts ? base + row.y : row.y;
        ZizidODO::Widget* widget = nullptr;
        switch (row.kind) {
            case WidgetKind::Text:
                widget = panel.AddText(row.x, y, row.w, h, PanelLabel(row));
                break;
            case WidgetKind::PushButton:
                widget = panel.AddPushButton(row.x, y, row.w, h, PanelLabel(row));
                break;
            case WidgetKind::CheckBox: {
                ZizidODO::CheckBox* box = panel.AddCheckBox(row.x, y, row.w, h, PanelLabel(row));
                box->SetCheck(row.checked);
                if (row.group == PanelGroup::InputMode) inputModeBoxes.push_back(box);
                if (row.group == PanelGroup::Arrows) arrowBoxes.push_back(box);
                widget = box;
                break;
            }
            case WidgetKind::PortRow:
                // With no port or just one there is nothing to choose: no label and no boxes are
                // added, and portButtons stays empty. The row's own entry in widgets is null in
                // either case.
                if (ports.size() < 2) break;
                panel.AddText(row.x, y, row.w, h, row.text);
                for (std::size_t i = 0; i < ports.size(); ++i) {
                    const auto x = kFirstPortBoxX + kPortBoxStep * static_cast<std::int32_t>(i);
                    ZizidODO::CheckBox* box =
                        panel.AddCheckBox(x, y, kPortBoxWidth, h, std::to_string(ports[i]));
                    // Box i stands for ports[i]; HandleClick relies on that order to turn a
                    // clicked box back into a port index.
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
    TextOf(PanelWidget::Condition)->SetColor(0, 128, 0, 255);
    for (PanelWidget id :
         {PanelWidget::Message, PanelWidget::Message2, PanelWidget::Message3, PanelWidget::Message4}) {
        TextOf(id)->SetColor(176, 0, 0, 255);  // dark red: something to act on
    }
    BoxOf(PanelWidget::Pause)->SetCheck(IsPaused());

    panel.needRedraw = true;
}

// One turn takes at most one key, one mouse event, one drop and one character from the host; a
// host function that is not set counts as nothing having happened. The click is handled before the
// typing, so its action has already run when the character read in the same turn is processed.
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
        // The release of the button is what counts as a click. After a file chooser or a paste the
        // next release is dropped, unless a press is seen first: that clears the flag, so a full
        // click on the panel works again.
        if (ignoreNextClick) {
            ignoreNextClick = false;
        } else {
            panel.Click(x, y);
        }
    } else if (kind == TavnMouseLeftDown) {
        ignoreNextClick = false;
    }

    ZizidODO::Widget* clicked = panel.GetLastClicked();
    // A click on a port or DEMO connects anew, which resets the options: it
    // changes no choice of the user's.
    const bool optionSet = HandleClick(clicked);
    panel.TakeLastClicked();
    if (optionSet) CaptureSettings();
    HoldKeptOptions();

    std::vector<std::string> dropped;
    if (in.nextDrop && in.nextDrop(&dropped)) TypeDroppedFiles(dropped);

    ProcessTypedCharacter(in.nextChar ? in.nextChar() : 0);
    ProcessKeyDown(key, shift, ctrl, false);
    ReadPads();
    ProcessHeldKeys();
}

namespace {

// One row of the click table. The lambdas capture nothing, so they convert to plain function
// pointers and the table can be constexpr; the application comes in as the argument.
struct ClickAction {
    PanelWidget id;
    void (*act)(Application&);
    bool setsKeptOption = false;  // a choice the settings keep
};

}  // namespace

// Looks the widget up in the table first, then among the port boxes. True makes ProcessUserInput
// capture the settings; a port click, a null pointer and an unknown widget all give false.
bool Application::HandleClick(ZizidODO::Widget* c) {
    if (c == nullptr) return false;
    using App = Application;
    // What a click on each widget does; widgets without a row do nothing.
    static constexpr ClickAction kClickActions[] = {
        {PanelWidget::Exit, [](App& a) { a.RequestExit(); }},
        {PanelWidget::SecretMessage, [](App& a) { a.SendSecretMessage(); }},
        {PanelWidget::Caps, [](App& a) { a.TapKey(fmkey::CAPS, false, false, false); }},
        {PanelWidget::Kana,
         [](App& a) {
             // Shift+click: a tap the lock belief ignores, for an FM77AV switched by hand.
             if (a.IsHostKeyDown(hostkey::SHIFT)) {
                 a.RealignKanaLock();
             } else {
                 a.TapKey(fmkey::KANA, false, false, false);
             }
         }},
        {PanelWidget::Pause, [](App& a) { a.SetPaused(a.BoxOf(PanelWidget::Pause)->GetCheck()); }},
        {PanelWidget::PadLamp, [](App& a) { a.NextPadPreset(); }},
        {PanelWidget::AutoType, [](App& a) { a.StartChosenFile(false); }},
        {PanelWidget::AutoTypeBasic, [](App& a) { a.StartChosenFile(true); }},
        {PanelWidget::Paste, [](App& a) { a.StartPaste(); }},
        {PanelWidget::Stop, [](App& a) { a.StopAutoType(); }},
        {PanelWidget::AutoStop, [](App& a) { a.SetAutoStop(a.BoxOf(PanelWidget::AutoStop)->GetCheck()); },
         true},
        {PanelWidget::AutoFire, [](App& a) { a.SetAutoFire(a.BoxOf(PanelWidget::AutoFire)->GetCheck()); },
         true},
        {PanelWidget::Translation, [](App& a) { a.SetInputMode(kModeTranslation); }, true},
        {PanelWidget::Direct, [](App& a) { a.SetInputMode(kModeDirect); }, true},
        {PanelWidget::Rkana, [](App& a) { a.SetInputMode(kModeRkana); }, true},
        {PanelWidget::ZxcSpaces,
         [](App& a) { a.KeyMap().SetZxcSpaces(a.BoxOf(PanelWidget::ZxcSpaces)->GetCheck()); }, true},
        {PanelWidget::ArrowCursor,
         [](App& a) {
             // Each of the three arrow choices sets both the key map and the diagonals, so that
             // neither half of the choice before it stays in force.
             a.KeyMap().SetArrowsToCursor();
             a.SetArrowDiagonals(false);
         },
         true},
        {PanelWidget::ArrowNumpad,
         [](App& a) {
             a.KeyMap().SetArrowsToNumpad();
             a.SetArrowDiagonals(false);
         },
         true},
        {PanelWidget::ArrowDiagonal,
         [](App& a) {
             a.KeyMap().ClearArrows();
             a.SetArrowDiagonals(true);
         },
         true},
        {PanelWidget::SaveComLog, [](App& a) { a.SaveComLog(); }},
        {PanelWidget::Demo, [](App& a) { a.StartDemo(); }},
        {PanelWidget::Resume, [](App& a) { a.ResumeTyping(); }},
    };
    for (const ClickAction& action : kClickActions) {
        if (c == WidgetOf(action.id)) {
            action.act(*this);
            return action.setsKeptOption;
        }
    }
    const std::vector<ZizidODO::CheckBox*>& portButtons = panelMirror.PortButtons();
    // The boxes were made from the port list as it was when the panel was built. If the counts
    // differ now, a box's index may name another port, so the click is ignored.
    if (portButtons.empty() || portButtons.size() != portChooser.Ports().size()) return false;
    for (std::size_t i = 0; i < portButtons.size(); ++i) {
        if (c == portButtons[i]) {
            portChooser.Choose(i);
            return false;
        }
    }
    return false;
}

void Application::StartChosenFile(bool basic) {
    if (GetLinkState() != Ready) return;
    OfferResume();
    // The name is empty both when there is no chooser and when the chooser gives none; either way
    // any typing under way is stopped rather than left running.
    const std::string name = services.selectFile ? services.selectFile(settings.lastFolder) : std::string();
    // Runs as soon as the chooser returns, ahead of both outcomes, so it applies whether typing is
    // stopped or started.
    IgnoreKeysHeldNow();
    if (name.empty()) {
        StopAutoType();
    } else {
        TypeFile(name, Pace(basic));
    }
    // Set after an empty choice too; the early return for a link that is not Ready leaves the flag
    // alone, as no chooser was opened.
    ignoreNextClick = true;
}

// A file dropped on the window is typed as with AUTO-TYPE(BASIC).
void Application::TypeDroppedFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    if (GetLinkState() != Ready) {
        std::printf("Not typing the dropped file: the link is not Ready.\n");
        return;
    }
    if (paths.size() > 1) {
        std::printf("%d files dropped; typing only the first, \"%s\".\n", static_cast<int>(paths.size()),
                    paths.front().c_str());
    }
    TypeFile(paths.front(), Pace(true));
}

void Application::StartPaste() {
    if (GetLinkState() != Ready) return;
    // One zero byte is passed on in place of text when there is no clipboard function or when
    // memory runs out, so the buffer is not empty in either case.
    std::vector<std::uint8_t> bytes{0};
    try {
        if (services.clipboardText) bytes = services.clipboardText();
    } catch (const std::bad_alloc&) {
        std::printf("Not enough memory for the clipboard text; not pasting it.\n");
        bytes = {0};
    }
    // The buffer is moved into the call, so bytes must not be read after this.
    StartAutoTypeText(std::move(bytes), Pace(true), TextSource{"the clipboard text", false});
    NoteTextStarted();
    ignoreNextClick = true;
}

// The message line says where the log went; the status line goes on showing the link.
void Application::SaveComLog() {
    std::vector<std::uint8_t> bytes;
    CopyTrafficLog(bytes);
    // The result equals kComLogSaved on success. The same string picks the message and then fills
    // its "result" field, so a failure's text reaches the user.
    const std::string result = SaveComLogFile(services.comLogPath, bytes);
    std::error_code failed;
    // This overload reports failure through the error code instead of throwing; the path is then
    // shown as it was given.
    const std::filesystem::path full = std::filesystem::absolute(services.comLogPath, failed);
    const std::string where = failed ? services.comLogPath : full.string();
    Report(result == kComLogSaved ? MessageId::ComLogSaved : MessageId::ComLogNotSaved,
           {{"result", result}, {"where", where}});
}

}  // namespace ombrix
