#pragma once

#include <optional>
#include <string>

#include "app/panel/panel_layout.h"
#include "base/message_table.h"

namespace ombrix {

// The message table's entry for a row's label, where the label names an
// action that has Japanese fitting its cells; FM77AV key names, modes and
// what would not fit have none and stay as the row writes them.
std::optional<MessageId> PanelLabelEntry(PanelWidget id);

// A row's label in the display language.
std::string PanelLabel(const PanelRow& row);

}  // namespace ombrix
