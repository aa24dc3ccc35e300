// Brings the panel in line with the controller and the link. Writers run every
// turn; a widget asks for a redraw only when what it shows changes.
#include "app/application.h"
#include "app/message_line.h"
#include "app/status_display.h"
#include "base/user_message.h"
#include "keyboard/fm77av_key.h"
#include "window/host_key.h"

namespace ombrix {
namespace {

constexpr std::int64_t kProgressIntervalMs = 1000;

}  // namespace

void Application::RefreshPanel() {
    const std::string romaji = GetPendingRomaji();
    if (romaji != lastShownRomaji) TextOf(PanelWidget::Romaji)->SetText(romaji);
    lastShownRomaji = romaji;

    const std::int32_t state = GetLinkState();
    ShowLinkState(*TextOf(PanelWidget::Status), state, lastShownState);
    if (state != lastShownState) {
        TextOf(PanelWidget::Model)->SetText(GetDeviceModel());
        TextOf(PanelWidget::Version)->SetText(GetDeviceVersion());
    }
    lastShownState = state;

    ShowConditionLine();

    const std::int32_t mode = GetInputMode();
    if (mode != lastShownInputMode) {
        const ZizidODO::Widget* checked = mode == kModeTranslation ? WidgetOf(PanelWidget::Translation)
                                          : mode == kModeDirect    ? WidgetOf(PanelWidget::Direct)
                                          : mode == kModeRkana     ? WidgetOf(PanelWidget::Rkana)
                                                                   : nullptr;  // none checked
        for (ZizidODO::CheckBox* box : inputModeBoxes) box->SetCheck(box == checked);
        lastShownInputMode = mode;
    }

    const std::int32_t port = portChooser.Current();
    if (port != lastShownPort) {
        const std::vector<std::int32_t>& ports = portChooser.Ports();
        if (!portButtons.empty() && portButtons.size() == ports.size()) {
            for (std::size_t i = 0; i < portButtons.size(); ++i) portButtons[i]->SetCheck(ports[i] == port);
        }
        lastShownPort = port;
    }

    ShowPlayOptions();
    ShowWhatIsShown(PanelShown::DirectMode, mode == kModeDirect);
    ShowWhatIsShown(PanelShown::WhileAutoTyping, IsAutoTyping());
    ShowWhatIsShown(PanelShown::NoTransmitter, services.startDemo && NoTransmitterAnswers());
    ShowMessageLine();
    // The lamp shows the belief whatever a click on it did.
    BoxOf(PanelWidget::KanaLock)->SetCheck(IsKanaLockOn());
}

// The latest message a user must act on, wrapped over the message rows.
void Application::ShowMessageLine() {
    const UserMessage message = LatestUserMessage();
    if (message.serial == lastShownMessage) return;
    lastShownMessage = message.serial;
    const auto rows = MessageLineRows(message.text);
    const PanelWidget ids[kMessageRows] = {PanelWidget::Message, PanelWidget::Message2, PanelWidget::Message3,
                                           PanelWidget::Message4};
    for (std::size_t i = 0; i < kMessageRows; ++i) TextOf(ids[i])->SetText(rows[i]);
}

// While auto-typing: the progress, rewritten at most once a second, or the
// link's failure while the text waits for it. A text refused for its size: a
// message until the next change. Otherwise the link's condition, whenever it
// changes.
void Application::ShowConditionLine() {
    ZizidODO::Text& line = *TextOf(PanelWidget::Condition);
    const std::int32_t condition = GetLinkCondition();
    const bool waiting = IsAutoTypeWaiting();
    const bool typing = IsAutoTyping() && !(waiting && condition != Ok);
    const bool changed = condition != lastShownCondition || typing != lastShownAutoTyping ||
                         waiting != lastShownAutoTypeWaiting;
    lastShownCondition = condition;
    lastShownAutoTyping = typing;
    lastShownAutoTypeWaiting = waiting;
    const ClockTicks now = ClockNow();

    if (AutoTypeRefusals() != refusalsSeen) {
        refusalsSeen = AutoTypeRefusals();
        showingRefusal = !typing;
        if (showingRefusal) ShowTooLargeText(line);
        return;
    }
    if (typing) {
        if (changed || ElapsedMilliseconds(lastProgressShown, now) >= kProgressIntervalMs) {
            const AutoTypeProgress progress = GetAutoTypeProgress();
            ShowAutoTypingText(line, waiting ? AutoTypingWaitsText(progress.percent)
                                             : AutoTypingText(progress.percent, progress.msLeft));
            lastProgressShown = now;
        }
    } else if (changed) {
        showingRefusal = false;
        ShowConditionText(line, condition);
    }
}

// A reconnect resets the play options in the controller; the boxes and the
// title follow whatever the controller does, so they never claim otherwise.
void Application::ShowPlayOptions() {
    BoxOf(PanelWidget::Pause)->SetCheck(IsPaused());
    const std::string title = PanelRowOf(PanelWidget::Title).text;
    TextOf(PanelWidget::Title)->SetText(IsPaused() ? title + " (PAUSED)" : title);
    BoxOf(PanelWidget::AutoStop)->SetCheck(IsAutoStop());
    BoxOf(PanelWidget::AutoFire)->SetCheck(IsAutoFire());
    BoxOf(PanelWidget::ZxcSpaces)->SetCheck(KeyMap().TargetFor(hostkey::Z) == fmkey::LEFT_SPACE);

    const Fm77avKey up = KeyMap().TargetFor(hostkey::UP);
    const PanelWidget arrows = HasArrowDiagonals()  ? PanelWidget::ArrowDiagonal
                               : up == fmkey::NUM_8 ? PanelWidget::ArrowNumpad
                               : up == fmkey::UP    ? PanelWidget::ArrowCursor
                                                    : PanelWidget::Count;
    if (arrows == PanelWidget::Count) return;
    for (PanelWidget id : {PanelWidget::ArrowCursor, PanelWidget::ArrowNumpad, PanelWidget::ArrowDiagonal}) {
        BoxOf(id)->SetCheck(id == arrows);
    }
}

// Shows or hides every widget whose row is shown only at times; only the
// widgets whose state differs are touched.
void Application::ShowWhatIsShown(PanelShown shown, bool on) {
    for (const PanelRow& row : PanelRows()) {
        ZizidODO::Widget* widget = WidgetOf(row.id);
        if (row.shown != shown || widget == nullptr || widget->hidden == !on) continue;
        if (on) {
            widget->Show();
        } else {
            widget->Hide();
        }
    }
}

}  // namespace ombrix
