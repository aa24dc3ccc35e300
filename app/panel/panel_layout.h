#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "app/request.h"

// The control panel as data: every row of widgets, where it sits and how it
// starts. Building, click handling and refreshing all read this one table.
namespace ombrix {

// The widgets the program addresses; one table row each.
enum class PanelWidget : std::int32_t {
    Title,
    Credit,
    Status,
    Condition,
    PortRow,  // "PORT:" and one box per port, with two or more ports
    Translation,
    Direct,
    Rkana,
    Exit,
    SecretMessage,
    Caps,
    Kana,
    Romaji,
    Pause,
    AutoStop,
    AutoFire,
    AutoType,
    AutoTypeBasic,
    Paste,
    Stop,
    ZxcLabel,
    ZxcSpaces,
    ArrowLabel,
    ArrowCursor,
    ArrowNumpad,
    ArrowDiagonal,
    Model,
    Version,
    SaveComLog,
    Demo,     // beside SaveComLog, while no transmitter answers
    Message,  // the message line: the latest message a user must act on, in up to four rows
    Message2,
    Message3,
    Message4,
    KanaLock,   // lit (checked) while Ombrix believes the FM77AV's kana lock is on
    Resume,     // while a stopped file is offered to be typed on
    PadLamp,    // lit (checked) while a game pad is connected
    DemoLabel,  // beside the model and version while the demo transmitter is in use
    DemoEcho,   // the demo transmitter's last key
    Count
};

inline constexpr std::size_t kPanelWidgetCount = static_cast<std::size_t>(PanelWidget::Count);

enum class WidgetKind { Text, PushButton, CheckBox, PortRow, Lamp };

// Check boxes of one group act as radio buttons.
enum class PanelGroup { None, InputMode, Arrows };

// When a widget is on screen; the others are hidden.
enum class PanelShown { Always, DirectMode, WhileAutoTyping, NoTransmitter, ResumeOffered, DemoRunning };

struct PanelRow {
    PanelWidget id;
    WidgetKind kind;
    std::int32_t x;
    std::int32_t y;   // from the top, or from the row base when belowPorts
    bool belowPorts;  // rows that move down when the port row is there
    std::int32_t w;
    const char* text;
    bool checked = false;
    PanelGroup group = PanelGroup::None;
    PanelShown shown = PanelShown::Always;
    // What a click asks (a switch's row: set to the box's new state), and
    // the request's value (Request::value).
    RequestKind request = RequestKind::None;
    std::int32_t requestValue = 0;
};

// Every widget is this tall.
inline constexpr std::int32_t kPanelRowHeight = 32;

// The port row: its label, and the boxes 40 pixels apart.
inline constexpr std::int32_t kPortRowY = 138;
inline constexpr std::int32_t kPortLabelX = 8;
inline constexpr std::int32_t kPortLabelWidth = 64;
inline constexpr std::int32_t kFirstPortBoxX = 96;
inline constexpr std::int32_t kPortBoxStep = 40;
inline constexpr std::int32_t kPortBoxWidth = 32;

// The rows in creation order, which is also the drawing and hit-test order.
std::span<const PanelRow> PanelRows();

// The row of one widget.
const PanelRow& PanelRowOf(PanelWidget id);

// Where the rows below the port row start: 172 with a port row (two or more
// ports), else 138.
std::int32_t PanelRowBase(std::size_t portCount);

// The panel's width, and the height that shows every row (the last one's
// bottom and a margin): the window's first client size.
inline constexpr std::int32_t kPanelWidth = 640;
inline constexpr std::int32_t kPanelMargin = 8;
std::int32_t PanelHeight(std::size_t portCount);

}  // namespace ombrix
