#include "base/user_message.h"

#include <cstdio>
#include <utility>

namespace ombrix {
namespace {

UserMessage& Latest() {
    static UserMessage latest;
    return latest;
}

void Show(std::string text) {
    UserMessage& latest = Latest();
    latest.text = std::move(text);
    ++latest.serial;
}

}  // namespace

// Flushed: the line is in a pipe or the log at once, in its place among the others.
void Report(MessageId id, MessageArgs args) {
    const std::string_view text = MessageEntryOf(id).Text(DisplayLanguage());
    std::printf("%s\n", FormatMessage(text, args).c_str());
    std::fflush(stdout);
    Show(FormatMessage(text, args, true));
}

void ReportOnPanel(MessageId id, MessageArgs args) {
    Show(FormatMessage(MessageEntryOf(id).Text(DisplayLanguage()), args, true));
}

void EmptyMessageLine() {
    Show({});
}

UserMessage LatestUserMessage() {
    return Latest();
}

void ClearUserMessage() {
    Latest() = UserMessage{};
}

}  // namespace ombrix
