#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/panel/message_board.h"
#include "app/panel/panel_layout.h"
#include "app/panel/panel_source.h"
#include "app/ports/port_chooser.h"
#include "base/clock.h"
#include "gui/widget.h"

namespace ombrix {

// The panel's widgets and what they show, brought in line with the
// controller, the link and the port chooser. Writers run every turn; a
// widget asks for a redraw only when what it shows changes.
class PanelMirror {
public:
    using Widgets = std::array<ZizidODO::Widget*, kPanelWidgetCount>;

    // A panel built afresh: one non-owning pointer per table row (null for
    // the port row), the PORT row's boxes and the input mode boxes. The next
    // refresh writes them all.
    void Attach(const Widgets& widgets, std::vector<ZizidODO::CheckBox*> portButtons,
                std::vector<ZizidODO::CheckBox*> inputModeBoxes);
    // A new connection: the next refresh writes the lines, the mode and the
    // port again.
    void ShowAgain();
    // `noTransmitter`: the rows shown while no transmitter answers are shown;
    // `demo`: the demo transmitter is in use.
    void Refresh(const PanelSource& source, const PortChooser& chooser, bool noTransmitter,
                 bool demo = false);
    // Where the window's title goes, when it changes.
    void SetWindowTitleSink(std::function<void(const std::string&)> sink) { titleSink_ = std::move(sink); }
    // The window's title: "Ombrix", " (PAUSED)" while paused, the typing
    // percentage while a text is typed.
    static std::string WindowTitle(bool paused, std::optional<std::int32_t> typingPercent);

    // RESUME is shown while a stopped file is offered.
    void ShowResume(bool offered) { ShowWhatIsShown(PanelShown::ResumeOffered, offered); }

    // The widget of a table row, as the kind its row says it is.
    ZizidODO::Widget* WidgetOf(PanelWidget id) const { return widgets_[static_cast<std::size_t>(id)]; }
    ZizidODO::Text* TextOf(PanelWidget id) const { return static_cast<ZizidODO::Text*>(WidgetOf(id)); }
    ZizidODO::CheckBox* BoxOf(PanelWidget id) const { return static_cast<ZizidODO::CheckBox*>(WidgetOf(id)); }
    const std::vector<ZizidODO::CheckBox*>& PortButtons() const { return portButtons_; }

private:
    friend struct ApplicationTestAccess;

    void ShowConditionLine(const PanelSource& source);
    void ShowMessageLine();
    void ShowPlayOptions(const PanelSource& source);
    void ShowWhatIsShown(PanelShown shown, bool on);

    Widgets widgets_{};
    std::vector<ZizidODO::CheckBox*> portButtons_;
    std::vector<ZizidODO::CheckBox*> inputModeBoxes_;
    // What the panel shows now; nothing before the first refresh.
    std::optional<std::int32_t> lastShownPort_;
    std::optional<std::int32_t> lastShownInputMode_;
    std::optional<std::int32_t> lastShownState_;
    std::optional<std::int32_t> lastShownCondition_;
    bool lastShownAutoTyping_ = false;
    bool lastShownAutoTypeWaiting_ = false;
    std::string lastShownRomaji_;
    MessageBoard messages_;
    std::function<void(const std::string&)> titleSink_;
    std::string lastWindowTitle_;
    std::string lastShownMessage_;
    std::string lastShownEcho_;
    bool lastShownDemo_ = false;
    // The condition line's progress text is rewritten at most once a second.
    ClockTicks lastProgressShown_ = 0;
    // Refusals of too large texts already seen; one not yet seen takes the line.
    std::uint32_t refusalsSeen_ = 0;
    bool showingRefusal_ = false;
};

}  // namespace ombrix
