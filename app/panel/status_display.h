#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gui/widget.h"

// The status and condition lines of the panel.
namespace ombrix {

// Status line for a link state (a LinkState value), written only when the
// state changed (any state differs from nothing shown yet). Ready and
// Transmitting both read "Ready", and a change between the two leaves the
// line alone; states without a text (AwaitingCompletion, a value no state
// has) keep the line as it is.
void ShowLinkState(ZizidODO::Text& label, std::int32_t state, std::optional<std::int32_t> lastState);

// The status line's English text for a state, the condition line's for a
// condition (AwaitingCompletion reads as Ready); "" where the line has none.
std::string LinkStateText(std::int32_t state);
std::string LinkConditionText(std::int32_t condition);
// A state's or condition's English text (as the control socket names it) in
// the display language; any other text as it is.
std::string ShownLinkText(std::string_view english);

// Condition line for a link condition (a LinkCondition value); an unknown
// condition keeps the line.
void ShowConditionText(ZizidODO::Text& label, std::int32_t condition);

// The progress line's room: the panel's width in its 16-pixel font cells,
// less the line's place and indent.
std::size_t AutoTypingColumns();

// "AUTO TYPING... line 120/425 37% 2:41 left": the time left in whole
// seconds, rounded up, as m:ss, or h:mm:ss from an hour on. Where that is
// wider than the panel, shorter words first ("TYPING", none), then the
// time's "left", then the time; the line number stays.
std::string AutoTypingText(std::int32_t percent, std::int64_t msLeft, std::uint64_t line,
                           std::uint64_t lines);

// "AUTO TYPING... line 120/425 37% waiting": the text waits for the transmitter.
std::string AutoTypingWaitsText(std::int32_t percent, std::uint64_t line, std::uint64_t lines);

// The auto-typing line in bright green.
void ShowAutoTypingText(ZizidODO::Text& label, const std::string& text);

// The line that says a text was refused for its size.
void ShowTooLargeText(ZizidODO::Text& label);

}  // namespace ombrix
