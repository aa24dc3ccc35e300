/*
 * Finds a row's label in two steps: a linear search of a small table for a message id, then that
 * message in the display language. The language is read on each call, and a widget without an
 * entry falls back to its row's own text.
 */
#include "app/panel/panel_labels.h"

#include <utility>

namespace ombrix {
namespace {

using enum PanelWidget;

constexpr std::pair<PanelWidget, MessageId> kLabels[] = {
    {Credit, MessageId::LabelCredit},     {Exit, MessageId::LabelExit},
    {AutoType, MessageId::LabelAutoType}, {AutoTypeBasic, MessageId::LabelAutoTypeBasic},
    {Stop, MessageId::LabelStop},         {SaveComLog, MessageId::LabelSaveComLog},
    {Demo, MessageId::LabelDemo},         {Resume, MessageId::LabelResume},
};

}  // namespace

std::optional<MessageId> PanelLabelEntry(PanelWidget id) {
    for (const auto& [widget, entry] : kLabels) {
        if (widget == id) return entry;
    }
    return std::nullopt;
}

std::string PanelLabel(const PanelRow& row) {
    const std::optional<MessageId> entry = PanelLabelEntry(row.id);
    return entry ? std::string(MessageEntryOf(*entry).Text(DisplayLanguage())) : std::string(row.text);
}

}  // namespace ombrix
