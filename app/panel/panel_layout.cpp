/*
 * Holds the panel as one constant table and answers questions about it: all rows, one row, where
 * the movable rows start and how tall the panel is. A row's position in the table equals its
 * PanelWidget value, which a compile-time check enforces, so lookup is plain indexing. A row with
 * belowPorts set stores y relative to PanelRowBase, and whoever places it must add that base, as
 * PanelHeight does. The table is never written after compilation, so the references and spans
 * handed out stay valid for the whole run.
 */
#include "app/panel/panel_layout.h"

#include <array>

#include "keyboard/fm77av_key.h"
#include "keyboard/keyboard_controller.h"

namespace ombrix {
namespace {

using K = WidgetKind;
using P = PanelWidget;
constexpr PanelGroup kModes = PanelGroup::InputMode;
constexpr PanelGroup kArrows = PanelGroup::Arrows;
constexpr PanelGroup kNone = PanelGroup::None;
// PanelMirror shows and hides rows by these conditions. Rows marked kAlways are left out of that
// switching, so a new row that should come and go needs one of the others and a call that drives
// it.
constexpr PanelShown kDirect = PanelShown::DirectMode;
constexpr PanelShown kTyping = PanelShown::WhileAutoTyping;
constexpr PanelShown kNoDevice = PanelShown::NoTransmitter;
constexpr PanelShown kResume = PanelShown::ResumeOffered;
constexpr PanelShown kDemo = PanelShown::DemoRunning;
constexpr PanelShown kAlways = PanelShown::Always;
using R = RequestKind;
constexpr std::int32_t kBasic = 1;  // ChooseFile: AUTO-TYPE(BASIC)'s waits
// requestValue is a plain 32-bit integer shared by all kinds of request, so the arrow mappings are
// cast to it here.
constexpr auto kCursor = static_cast<std::int32_t>(ArrowMapping::Cursor);
constexpr auto kNumpad = static_cast<std::int32_t>(ArrowMapping::Numpad);
constexpr auto kDiagonal = static_cast<std::int32_t>(ArrowMapping::Diagonal);

// y of the rows below the port row counts from the row base.
// clang-format off
constexpr std::array<PanelRow, kPanelWidgetCount> kRows{{
    {P::Title,         K::Text,       8,   8,   false, 400, "Ombrix"},
    {P::Credit,        K::Text,       8,   40,  false, 400, "An infrared keyboard for the FM77AV"},
    {P::Status,        K::Text,       8,   72,  false, 400, "STATUS"},
    {P::Condition,     K::Text,       8,   104, false, 400, "CONDITION:OK"},
    {P::PortRow,       K::PortRow,    8,   138, false, 64,  "PORT:"},
    {P::Translation,   K::CheckBox,   8,   0,   true,  240, "TRANSLATION", true,  kModes, kAlways, R::SetMode, kModeTranslation},
    {P::Direct,        K::CheckBox,   258, 0,   true,  160, "DIRECT",      false, kModes, kAlways, R::SetMode, kModeDirect},
    {P::Rkana,         K::CheckBox,   428, 0,   true,  140, "RKANA",       false, kModes, kAlways, R::SetMode, kModeRkana},
    {P::Exit,          K::PushButton, 8,   34,  true,  300, "EXIT(Shift+ESC)", false, kNone, kAlways, R::Exit},
    {P::SecretMessage, K::PushButton, 328, 34,  true,  300, "77AV SECRET MSG", false, kNone, kAlways, R::SecretMessage},
    {P::Caps,          K::PushButton, 8,   68,  true,  128, "CAPS", false, kNone, kAlways, R::TapKey, fmkey::CAPS},
    {P::Kana,          K::PushButton, 144, 68,  true,  128, "KANA", false, kNone, kAlways, R::TapKey, fmkey::KANA},
    {P::Romaji,        K::Text,       580, 68,  true,  72,  ""},
    {P::Pause,         K::CheckBox,   8,   102, true,  112, "PAUSE", false, kNone, kAlways, R::SetPaused},
    {P::AutoStop,      K::CheckBox,   128, 102, true,  150, "AUTO-STOP", false, kNone, kAlways, R::SetAutoStop},
    {P::AutoFire,      K::CheckBox,   286, 102, true,  150, "AUTO-FIRE", false, kNone, kAlways, R::SetAutoFire},
    {P::AutoType,      K::PushButton, 8,   136, true,  150, "AUTO-TYPE", false, kNone, kAlways, R::ChooseFile, 0},
    {P::AutoTypeBasic, K::PushButton, 176, 136, true,  260, "AUTO-TYPE(BASIC)", false, kNone, kAlways, R::ChooseFile, kBasic},
    {P::Paste,         K::PushButton, 440, 136, true,  112, "PASTE", false, kNone, kAlways, R::Paste},
    {P::Stop,          K::PushButton, 560, 136, true,  72,  "STOP",        false, kNone,   kTyping, R::Stop},
    {P::ZxcLabel,      K::Text,       8,   170, true,  112, "ZXC:",        false, kNone,   kDirect},
    {P::ZxcSpaces,     K::CheckBox,   112, 170, true,  200, "L-M-R SPACE", false, kNone,   kDirect, R::SetZxcSpaces},
    {P::ArrowLabel,    K::Text,       8,   204, true,  112, "ARROW:",      false, kNone,   kDirect},
    {P::ArrowCursor,   K::CheckBox,   128, 204, true,  112, "ARROW",       true,  kArrows, kDirect, R::SetArrows, kCursor},
    {P::ArrowNumpad,   K::CheckBox,   256, 204, true,  112, "2468",        false, kArrows, kDirect, R::SetArrows, kNumpad},
    {P::ArrowDiagonal, K::CheckBox,   384, 204, true,  160, "12346789",    false, kArrows, kDirect, R::SetArrows, kDiagonal},
    {P::Model,         K::Text,       8,   238, true,  80,  ""},
    {P::Version,       K::Text,       88,  238, true,  80,  ""},
    {P::SaveComLog,    K::PushButton, 8,   340, true,  440, "Save COM Log for Debugging", false, kNone, kAlways, R::SaveComLog},
    {P::Demo,          K::PushButton, 456, 340, true,  176, "DEMO",        false, kNone,   kNoDevice, R::StartDemo},
    {P::Message,       K::Text,       8,   374, true,  624, ""},
    {P::Message2,      K::Text,       8,   398, true,  624, ""},
    {P::Message3,      K::Text,       8,   422, true,  624, ""},
    {P::Message4,      K::Text,       8,   446, true,  624, ""},
    {P::KanaLock,      K::Lamp,       280, 68,  true,  160, "KANA LOCK"},
    {P::Resume,        K::PushButton, 480, 238, true,  152, "RESUME",      false, kNone,   kResume, R::Resume},
    {P::PadLamp,       K::Lamp,       446, 102, true,  112, "PAD", false, kNone, kAlways, R::NextPadPreset},
    {P::DemoLabel,     K::Text,       176, 238, true,  64,  "DEMO",        false, kNone,   kDemo},
    {P::DemoEcho,      K::Text,       8,   272, true,  464, "",            false, kNone,   kDemo},
}};
// clang-format on

constexpr bool RowsInEnumOrder() {
    // The array's size is fixed by kPanelWidgetCount, so a surplus row does not compile. A
    // forgotten row leaves a zero-filled one at the end, whose id reads as Title (0); it differs
    // from its index and fails the check. Swapped rows fail in the same way.
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (static_cast<std::size_t>(kRows[i].id) != i) return false;
    }
    return true;
}
static_assert(RowsInEnumOrder(), "one row per PanelWidget, in its order");

}  // namespace

std::span<const PanelRow> PanelRows() {
    return kRows;
}

const PanelRow& PanelRowOf(PanelWidget id) {
    // There is no range check: id must be a real widget, below PanelWidget::Count, which has no
    // row.
    return kRows[static_cast<std::size_t>(id)];
}

std::int32_t PanelRowBase(std::size_t portCount) {
    // The port row sits at y 138. With it present the rows below start 34 pixels lower, its height
    // of 32 plus a gap of 2; with no port or one port they move up into its place.
    return portCount >= 2 ? 172 : 138;
}

std::int32_t PanelHeight(std::size_t portCount) {
    // Takes the lowest bottom edge over all rows, since table order is not top-to-bottom order:
    // DemoEcho comes last but lies above Message4. Rows that are hidden at times count too, so
    // showing one never needs more height.
    std::int32_t bottom = 0;
    for (const PanelRow& row : kRows) {
        const std::int32_t y = row.belowPorts ? PanelRowBase(portCount) + row.y : row.y;
        // Message4 decides the result: without a port row 138 + 446 + 32 = 616, and the margin
        // makes 624; with one, 172 + 446 + 32 = 650, giving 658.
        bottom = y + kPanelRowHeight > bottom ? y + kPanelRowHeight : bottom;
    }
    return bottom + kPanelMargin;
}

}  // namespace ombrix
