/*
 * Turns link states, link conditions and typing progress into coloured text for the panel's lines.
 * Two tables pair each state or condition with a message and a colour, and the Show functions
 * search them and write text and colour together. The text functions for state and condition
 * return English whatever the display language, and ShownLinkText maps such a text back to its
 * message to translate it. Progress texts come in several lengths, and the first that fits the
 * panel is used.
 */
#include "app/panel/status_display.h"

#include <array>
#include <cstdio>

#include "app/panel/panel_colours.h"
#include "app/panel/panel_layout.h"
#include "base/message_table.h"
#include "irlink/infrared_link.h"
#include "keyboard/text_check.h"
#include "render/text_cells.h"

namespace ombrix {
namespace {

using Colour = PanelColour;

constexpr Colour kAmber = kColourWorking;
constexpr Colour kGreen = kColourReady;
constexpr Colour kBrightGreen = kColourProgress;
constexpr Colour kRed = kColourError;

struct StateLine {
    LinkState state;
    MessageId text;
    Colour colour;
};

// States without a row keep the line as it is.
constexpr std::array<StateLine, 11> kStateLines{{
    {Disconnected, MessageId::StatusDisconnected, kAmber},
    {Initializing, MessageId::StatusInitializing, kAmber},
    {Handshake, MessageId::StatusHandshake, kAmber},
    {SelfTest, MessageId::StatusSelfTest, kAmber},
    {EnteringSampler, MessageId::StatusEnteringSampler, kAmber},
    {FinalConfiguration, MessageId::StatusFinalConfiguration, kAmber},
    {Ready, MessageId::StatusReady, kGreen},
    {Transmitting, MessageId::StatusReady, kGreen},
    {ClosingConnection, MessageId::StatusClosingConnection, kAmber},
    {Closed, MessageId::StatusClosed, kAmber},
    {DeviceIoError, MessageId::StatusDeviceIoError, kRed},
}};

struct ConditionLine {
    LinkCondition condition;
    std::optional<MessageId> text;  // none: the line is empty
    Colour colour;
};

// Ok has a row without text so that returning to it clears an earlier failure; with no row at all
// the old failure would stay on the line.
constexpr std::array<ConditionLine, 4> kConditionLines{{
    {Ok, std::nullopt, kGreen},
    {InitializationTimeOut, MessageId::ConditionInitializationTimeOut, kRed},
    {PacketSendFailure, MessageId::ConditionPacketSendFailure, kRed},
    {DeviceNotFound, MessageId::ConditionDeviceNotFound, kRed},
}};

// Sending a key moves the link between these two states. Both show the same text and colour, so
// ShowLinkState treats them as one.
bool IsReadyState(std::int32_t state) {
    return state == Ready || state == Transmitting;
}

void Write(ZizidODO::Text& label, const std::string& text, const Colour& colour) {
    // Text and colour are set together, since one label shows amber, green and red texts in turn.
    label.SetText(text);
    label.SetColor(colour.r, colour.g, colour.b, colour.a);
}

std::string Say(MessageId id, MessageArgs args = {}) {
    return FormatMessage(MessageEntryOf(id).Text(DisplayLanguage()), args);
}

}  // namespace

void ShowLinkState(ZizidODO::Text& label, std::int32_t state, std::optional<std::int32_t> lastState) {
    if (lastState == state) return;
    // An empty lastState gets past both tests, so the first call after a reset writes even when
    // the link is already ready.
    if (IsReadyState(state) && lastState && IsReadyState(*lastState)) return;
    for (const StateLine& line : kStateLines) {
        if (line.state == state) {
            Write(label, Say(line.text), line.colour);
            return;
        }
    }
}

std::string LinkStateText(std::int32_t state) {
    // AwaitingCompletion has no row in the table, so without this step it would give an empty
    // string. ShowLinkState has no such mapping and leaves the line unchanged for it.
    if (state == AwaitingCompletion) state = Ready;
    for (const StateLine& line : kStateLines) {
        if (line.state == state) return std::string(MessageEntryOf(line.text).english);
    }
    return {};
}

std::string LinkConditionText(std::int32_t condition) {
    for (const ConditionLine& line : kConditionLines) {
        // Ok and unknown conditions both come out as an empty string.
        if (line.condition == condition && line.text) return std::string(MessageEntryOf(*line.text).english);
    }
    return {};
}

std::string ShownLinkText(std::string_view english) {
    for (const StateLine& line : kStateLines) {
        // The English wording is the key, compared exactly. Ready and Transmitting share one
        // message, so it does not matter which of the two rows matches.
        if (MessageEntryOf(line.text).english == english) return Say(line.text);
    }
    for (const ConditionLine& line : kConditionLines) {
        if (line.text && MessageEntryOf(*line.text).english == english) return Say(*line.text);
    }
    // A text that is in neither table, an empty one included, is passed through unchanged.
    return std::string(english);
}

void ShowConditionText(ZizidODO::Text& label, std::int32_t condition) {
    // A condition without a row leaves the label as it was, unlike Ok, which empties it.
    for (const ConditionLine& line : kConditionLines) {
        if (line.condition == condition) {
            Write(label, line.text ? Say(*line.text) : std::string(), line.colour);
            return;
        }
    }
}

std::size_t AutoTypingColumns() {
    constexpr std::int32_t kCell = 16;
    constexpr std::int32_t kIndent = 8;
    // With a panel width of 640 and the line at x 8, (640 - 8 - 8) / 16 gives 39 columns.
    return static_cast<std::size_t>((kPanelWidth - PanelRowOf(PanelWidget::Condition).x - kIndent) / kCell);
}

namespace {

// The first of the forms, widest first, that fits the panel; else the last.
template <std::size_t N>
std::string FirstThatFits(const MessageId (&forms)[N], MessageArgs args) {
    std::string text;
    for (MessageId id : forms) {
        text = Say(id, args);
        // Measured in cells after the arguments are filled in, because the numbers and the
        // language change the width. If no form fits, the loop ends with the last one in text, so
        // forms must be listed widest first and the last may still be too wide.
        if (static_cast<std::size_t>(VekTextCells(text)) <= AutoTypingColumns()) break;
    }
    return text;
}

}  // namespace

std::string AutoTypingText(std::int32_t percent, std::int64_t msLeft, std::uint64_t line,
                           std::uint64_t lines) {
    constexpr MessageId kForms[] = {MessageId::AutoTypingTimeLeft, MessageId::AutoTypingTimeLeftShort,
                                    MessageId::AutoTypingLineTimeLeft, MessageId::AutoTypingLineTime,
                                    MessageId::AutoTypingLine};
    // All forms receive the same named arguments, so a form can be added or reordered without
    // touching this list.
    return FirstThatFits(kForms, {{"percent", std::to_string(percent)},
                                  {"left", DurationText(msLeft)},
                                  {"line", std::to_string(line)},
                                  {"lines", std::to_string(lines)}});
}

// Takes no time left, unlike AutoTypingText, as the text stands still while it waits.
std::string AutoTypingWaitsText(std::int32_t percent, std::uint64_t line, std::uint64_t lines) {
    constexpr MessageId kForms[] = {MessageId::AutoTypingWaits, MessageId::AutoTypingWaitsShort,
                                    MessageId::AutoTypingLineWaits};
    return FirstThatFits(kForms, {{"percent", std::to_string(percent)},
                                  {"line", std::to_string(line)},
                                  {"lines", std::to_string(lines)}});
}

void ShowAutoTypingText(ZizidODO::Text& label, const std::string& text) {
    Write(label, text, kBrightGreen);
}

void ShowTooLargeText(ZizidODO::Text& label) {
    // Written in the condition line's error colour; the caller decides how long it stays.
    Write(label, Say(MessageId::ConditionTextTooLarge), kRed);
}

}  // namespace ombrix
