/*
 * Copies the state of the keyboard, link, port chooser and message board onto the widgets by
 * polling. Attach must come first, because Refresh dereferences the widget pointers unchecked;
 * after that Refresh runs once per turn. Several values are compared with a remembered copy and
 * written only on a difference, while the option boxes and lamps are simply set every time.
 * Forgetting a remembered copy is how a rewrite is forced, which Attach and ShowAgain rely on.
 * RESUME is the one conditional row Refresh leaves alone; ShowResume drives it.
 */
#include "app/panel/panel_mirror.h"

#include <string>
#include <utility>
#include <vector>

#include "app/panel/message_line.h"
#include "app/panel/status_display.h"
#include "base/user_message.h"
#include "keyboard/fm77av_key.h"
#include "keyboard/input_mode.h"
#include "window/host_key.h"

namespace ombrix {
namespace {

constexpr std::int64_t kProgressIntervalMs = 1000;

}  // namespace

void PanelMirror::Attach(const Widgets& widgets, std::vector<ZizidODO::CheckBox*> portButtons,
                         std::vector<ZizidODO::CheckBox*> inputModeBoxes) {
    // The pointers are only borrowed, so the widgets must outlive their use here or be replaced by
    // another Attach.
    widgets_ = widgets;
    portButtons_ = std::move(portButtons);
    inputModeBoxes_ = std::move(inputModeBoxes);
    ShowAgain();
    // A new panel's rows are empty: what the board holds is written again.
    lastShownMessage_.clear();
    lastShownEcho_.clear();
    lastShownDemo_ = false;
}

std::string PanelMirror::WindowTitle(bool paused, std::optional<std::int32_t> typingPercent) {
    std::string title = PanelRowOf(PanelWidget::Title).text;
    if (paused) title.append(" (PAUSED)");
    // The parts add up in a fixed order: paused at 42 percent gives "Ombrix (PAUSED) 42%". A
    // percentage of 0 is still shown, since only an empty optional leaves it out.
    if (typingPercent) {
        title.push_back(' ');
        title.append(std::to_string(*typingPercent));
        title.push_back('%');
    }
    return title;
}

void PanelMirror::ShowAgain() {
    // An empty optional is unequal to every value, so the next comparison in Refresh counts as a
    // change even if the state is the same as before.
    lastShownPort_.reset();
    lastShownInputMode_.reset();
    lastShownAutoTyping_ = false;
    lastShownState_.reset();
    lastShownCondition_.reset();
    lastShownRomaji_.clear();
}

void PanelMirror::Refresh(const PanelSource& source, const PortChooser& chooser, bool noTransmitter,
                          bool demo) {
    const std::string romaji = source.GetPendingRomaji();
    if (romaji != lastShownRomaji_) TextOf(PanelWidget::Romaji)->SetText(romaji);
    lastShownRomaji_ = romaji;

    const std::int32_t state = source.GetLinkState();
    // Needs the previous state to decide whether to write, so lastShownState_ is updated only
    // after this call and the model and version check below.
    ShowLinkState(*TextOf(PanelWidget::Status), state, lastShownState_);
    if (state != lastShownState_) {
        // Model and version are read again only when the link state changes, not every turn.
        TextOf(PanelWidget::Model)->SetText(source.GetDeviceModel());
        TextOf(PanelWidget::Version)->SetText(source.GetDeviceVersion());
    }
    lastShownState_ = state;

    ShowConditionLine(source);

    const std::int32_t mode = source.GetInputMode();
    if (mode != lastShownInputMode_) {
        const ZizidODO::Widget* checked = mode == kModeTranslation ? WidgetOf(PanelWidget::Translation)
                                          : mode == kModeDirect    ? WidgetOf(PanelWidget::Direct)
                                          : mode == kModeRkana     ? WidgetOf(PanelWidget::Rkana)
                                                                   : nullptr;  // none checked
        // Every box is set, so the old mode's box is cleared in the same pass. A mode that matches
        // none of the three leaves checked null, which equals no box, and all end up unchecked.
        for (ZizidODO::CheckBox* box : inputModeBoxes_) box->SetCheck(box == checked);
        lastShownInputMode_ = mode;
    }

    const std::int32_t port = chooser.Current();
    if (port != lastShownPort_) {
        const std::vector<std::int32_t>& ports = chooser.Ports();
        // Boxes and ports are paired by index, so the sizes must agree before either is indexed.
        // Without port boxes there is nothing to mark, but the port is still remembered.
        if (!portButtons_.empty() && portButtons_.size() == ports.size()) {
            for (std::size_t i = 0; i < portButtons_.size(); ++i) portButtons_[i]->SetCheck(ports[i] == port);
        }
        lastShownPort_ = port;
    }

    ShowPlayOptions(source);
    ShowWhatIsShown(PanelShown::DirectMode, mode == kModeDirect);
    // Asks the source directly instead of using the condition line's own idea of typing, so STOP
    // stays available while a text waits for a failed link.
    ShowWhatIsShown(PanelShown::WhileAutoTyping, source.IsAutoTyping());
    ShowWhatIsShown(PanelShown::NoTransmitter, noTransmitter);
    ShowWhatIsShown(PanelShown::DemoRunning, demo);
    ShowMessageLine();
    // The lamp shows the belief whatever a click on it did.
    BoxOf(PanelWidget::KanaLock)->SetCheck(source.IsKanaLockOn());
    BoxOf(PanelWidget::PadLamp)->SetCheck(source.AnyPadConnected());
}

// What the board shows: the error or notice wrapped over the message rows,
// the demo's last key on its own line.
void PanelMirror::ShowMessageLine() {
    const ClockTicks now = ClockNow();
    messages_.Take(LatestUserMessage(), now);
    const std::string& line = messages_.Line(now);
    if (line != lastShownMessage_) {
        lastShownMessage_ = line;
        const auto rows = MessageLineRows(line);
        const PanelWidget ids[kMessageRows] = {PanelWidget::Message, PanelWidget::Message2,
                                               PanelWidget::Message3, PanelWidget::Message4};
        // All message rows are written, not just those the new text fills, so none keeps the tail
        // of a longer message.
        for (std::size_t i = 0; i < kMessageRows; ++i) TextOf(ids[i])->SetText(rows[i]);
    }
    if (messages_.DemoEcho() != lastShownEcho_) {
        lastShownEcho_ = messages_.DemoEcho();
        TextOf(PanelWidget::DemoEcho)->SetText(lastShownEcho_);
    }
}

// While auto-typing: the progress, rewritten at most once a second, or the
// link's failure while the text waits for it. A text refused for its size: a
// message until the next change. Otherwise the link's condition, whenever it
// changes.
void PanelMirror::ShowConditionLine(const PanelSource& source) {
    ZizidODO::Text& line = *TextOf(PanelWidget::Condition);
    const std::int32_t condition = source.GetLinkCondition();
    const bool waiting = source.IsAutoTypeWaiting();
    // A text that waits on a link in trouble does not count as typing here, which lets the
    // condition text take the line. Once the condition is Ok again this turns true, and the change
    // brings the progress back at once.
    const bool typing = source.IsAutoTyping() && !(waiting && condition != Ok);
    const bool changed = condition != lastShownCondition_ || typing != lastShownAutoTyping_ ||
                         waiting != lastShownAutoTypeWaiting_;
    // Stored before the early return below, so the next turn sees no change and a refusal message
    // stays until something really changes.
    lastShownCondition_ = condition;
    lastShownAutoTyping_ = typing;
    lastShownAutoTypeWaiting_ = waiting;
    const ClockTicks now = ClockNow();

    if (source.AutoTypeRefusals() != refusalsSeen_) {
        refusalsSeen_ = source.AutoTypeRefusals();
        // A refusal during typing is marked as seen but not shown, because the progress owns the
        // line then.
        showingRefusal_ = !typing;
        if (showingRefusal_) ShowTooLargeText(line);
        return;
    }
    if (typing) {
        // A change is written at once; otherwise the interval decides. With progress written at 0
        // ms, a refresh at 400 ms leaves the line alone and one at 1000 ms rewrites it.
        if (changed || ElapsedMilliseconds(lastProgressShown_, now) >= kProgressIntervalMs) {
            const AutoTypeProgress progress = source.GetAutoTypeProgress();
            ShowAutoTypingText(
                line, waiting
                          ? AutoTypingWaitsText(progress.percent, progress.line, progress.lines)
                          : AutoTypingText(progress.percent, progress.msLeft, progress.line, progress.lines));
            lastProgressShown_ = now;
        }
    } else if (changed) {
        showingRefusal_ = false;
        ShowConditionText(line, condition);
    }
}

// A reconnect resets the play options in the controller; the boxes and the
// title follow whatever the controller does, so they never claim otherwise.
void PanelMirror::ShowPlayOptions(const PanelSource& source) {
    BoxOf(PanelWidget::Pause)->SetCheck(source.IsPaused());
    const std::string title = PanelRowOf(PanelWidget::Title).text;
    TextOf(PanelWidget::Title)->SetText(source.IsPaused() ? title + " (PAUSED)" : title);
    const std::string windowTitle =
        WindowTitle(source.IsPaused(), source.IsAutoTyping()
                                           ? std::optional<std::int32_t>(source.GetAutoTypeProgress().percent)
                                           : std::nullopt);
    // The title is remembered even when no sink is set, so a sink installed later is called at the
    // next change of title.
    if (windowTitle != lastWindowTitle_ && titleSink_) titleSink_(windowTitle);
    lastWindowTitle_ = windowTitle;
    BoxOf(PanelWidget::AutoStop)->SetCheck(source.IsAutoStop());
    BoxOf(PanelWidget::AutoFire)->SetCheck(source.IsAutoFire());
    BoxOf(PanelWidget::ZxcSpaces)->SetCheck(source.HasZxcSpaces());
    const ArrowMapping arrows = source.GetArrowMapping();
    BoxOf(PanelWidget::ArrowCursor)->SetCheck(arrows == ArrowMapping::Cursor);
    BoxOf(PanelWidget::ArrowNumpad)->SetCheck(arrows == ArrowMapping::Numpad);
    BoxOf(PanelWidget::ArrowDiagonal)->SetCheck(arrows == ArrowMapping::Diagonal);
}

// Shows or hides every widget whose row is shown only at times; only the
// widgets whose state differs are touched.
void PanelMirror::ShowWhatIsShown(PanelShown shown, bool on) {
    for (const PanelRow& row : PanelRows()) {
        ZizidODO::Widget* widget = WidgetOf(row.id);
        // The null test covers the port row, which has no single widget. hidden == !on means the
        // widget is already as wanted.
        if (row.shown != shown || widget == nullptr || widget->hidden == !on) continue;
        if (on) {
            widget->Show();
        } else {
            widget->Hide();
        }
    }
}

}  // namespace ombrix
