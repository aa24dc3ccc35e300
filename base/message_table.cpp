#include "base/message_table.h"

#include <array>

namespace ombrix {
namespace {

using enum MessageId;

constexpr std::array<MessageEntry, static_cast<std::size_t>(Count)> kMessages{{
    {PortDoesNotOpen, "PortDoesNotOpen", "{port} does not open: {reason}."},
    {PortDoesNotOpenHelp, "PortDoesNotOpenHelp", "{port} does not open: {reason}. {help}"},
    {PortFailed, "PortFailed", "COM{port} failed: {reason}"},
    {PortDoesNotAnswer, "PortDoesNotAnswer", "COM{port} does not answer; trying it again every few seconds."},
    {PortAppeared, "PortAppeared", "COM{port} appeared; connecting."},
    {KeyQueueFull, "KeyQueueFull",
     "The key queue is full ({events} events): keys typed now are dropped until the transmitter takes the "
     "queued ones."},
    {KeyDroppedWhileFull, "KeyDroppedWhileFull", "1 typed key was dropped while the key queue was full."},
    {KeysDroppedWhileFull, "KeysDroppedWhileFull",
     "{count} typed keys were dropped while the key queue was full."},
    {CharacterHasNoKey, "CharacterHasNoKey",
     "1 character has no FM77AV key (first: {first}, line {line}); typed as a space"},
    {CharactersHaveNoKey, "CharactersHaveNoKey",
     "{count} characters have no FM77AV key (first: {first}, line {line}); typed as spaces"},
    {TextTooLarge, "TextTooLarge", "The text is too large to auto-type ({length} bytes, at most {limit})."},
    {FileIsNotAFile, "FileIsNotAFile", "\"{file}\" is not a file; not auto-typing it."},
    {FileIsMissing, "FileIsMissing", "Cannot open \"{file}\" for auto-type: no such file."},
    {FileDoesNotOpen, "FileDoesNotOpen", "Cannot open \"{file}\" for auto-type."},
    {FileDoesNotRead, "FileDoesNotRead", "Cannot read \"{file}\"; not auto-typing it."},
    {FileTooLarge, "FileTooLarge", "\"{file}\" is too large to auto-type ({size} bytes, at most {limit})."},
    {FileNeedsTooMuchMemory, "FileNeedsTooMuchMemory", "Not enough memory to auto-type \"{file}\"."},
    {FileReadShort, "FileReadShort", "Cannot read all of \"{file}\"; not auto-typing it."},
    {ComLogSaved, "ComLogSaved", "{result} as {where}"},
    {ComLogNotSaved, "ComLogNotSaved", "{result} ({where})"},
    {SettingsDamaged, "SettingsDamaged",
     "The settings file is damaged ({problem}); defaults are used for what it lacks. It could not be set "
     "aside, "
     "so it stays as it is and no setting is saved in this run."},
    {SettingsDamagedAndKept, "SettingsDamagedAndKept",
     "The settings file is damaged ({problem}); defaults are used for what it lacks. It is kept as {kept}."},
    {SettingsNotSaved, "SettingsNotSaved", "Cannot save the settings to {path}: {reason}."},
    {LogNotWritten, "LogNotWritten", "Cannot write the log {path}: {reason}; going on without it."},
    {LogNotCopied, "LogNotCopied",
     "Cannot copy the console into the log {path}: {reason}; going on without it."},
    {DemoKey, "DemoKey", "{line}"},
    {DemoViolation, "DemoViolation", "Demo transmitter: violation: {text}"},
}};

constexpr bool RowsFollowTheEnum() {
    for (std::size_t i = 0; i < kMessages.size(); ++i) {
        if (static_cast<std::size_t>(kMessages[i].id) != i) return false;
    }
    return true;
}
static_assert(RowsFollowTheEnum(), "the table's rows follow MessageId");

}  // namespace

const MessageEntry& MessageEntryOf(MessageId id) {
    return kMessages.at(static_cast<std::size_t>(id));
}

std::string FormatMessage(std::string_view text, MessageArgs args, bool forPanel) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) break;
        out.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const MessageArg* found = nullptr;
        for (const MessageArg& arg : args) {
            if (arg.name == name) found = &arg;
        }
        if (found == nullptr) {
            out.append(text.substr(open, close - open + 1));
        } else {
            out.append(forPanel && !found->panel.empty() ? found->panel : found->value);
        }
        at = close + 1;
    }
    if (at < text.size()) out.append(text.substr(at));
    return out;
}

}  // namespace ombrix
