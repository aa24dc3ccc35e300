#pragma once

#include <cstdint>

#include "gui/widget.h"

// The status and condition lines of the panel. Each writes its label only when
// the shown value changed.
namespace ombrix {

// Status line for a link state. Ready (6) and Transmitting (8) both read
// "Ready", and a change between the two leaves the line alone; states without
// a text (7, 9, unknown) keep the line as it is.
void ShowLinkState(ZizidODO::Text& label, std::int32_t state, std::int32_t lastState);

// Condition line: "AUTO TYPING..." while auto-typing, else the link's
// condition; an unknown condition keeps the line as it is.
void ShowCondition(ZizidODO::Text& label, std::int32_t condition, std::int32_t lastCondition, bool autoTyping,
                   bool lastAutoTyping);

}  // namespace ombrix
