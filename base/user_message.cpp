/*
 * Turns a message id and its arguments into text and delivers it two ways: as one flushed line on
 * stdout, and into a single slot that keeps just the newest message for the panel. Both ways pass
 * the text through VisibleText first. A reader gets a copy of the slot and can watch the serial to
 * notice a new message, even one with the same text.
 */
#include "base/user_message.h"

#include <cstdio>
#include <utility>

#include "base/visible_text.h"

namespace ombrix {
namespace {

bool g_framed = false;

// The length 3 covers the line end and both frame marks. VisibleText keeps a closing line end, so
// a text that ends in one is refused here and printed unframed.
bool Frameable(std::string_view text) {
    return text.find_first_of(std::string_view("\n\x1e\x1f", 3)) == std::string_view::npos;
}

UserMessage& Latest() {
    static UserMessage latest;
    return latest;
}

void Show(MessageId id, std::string text) {
    UserMessage& latest = Latest();
    latest.text = std::move(text);
    latest.id = id;
    // Emptying the line counts as well, so a reader that compares serials also notices that the
    // text has gone.
    ++latest.serial;
}

}  // namespace

// Flushed: the line is in a pipe or the log at once, in its place among the others.
void ReportOnConsole(MessageId id, MessageArgs args) {
    const MessageEntry& entry = MessageEntryOf(id);
    const std::string console = VisibleText(MessageText(id, DisplayLanguage(), args));
    const std::string english = VisibleText(MessageText(id, Language::English, args));
    if (g_framed && Frameable(console) && Frameable(english)) {
        std::printf("%c[%.*s] %s%c%s\n", kReportLogStart, static_cast<int>(entry.name.size()),
                    entry.name.data(), english.c_str(), kReportConsoleStart, console.c_str());
    } else {
        std::printf("%s\n", console.c_str());
    }
    std::fflush(stdout);
}

void Report(MessageId id, MessageArgs args) {
    ReportOnConsole(id, args);
    ReportOnPanel(id, args);
}

void FrameReportsForTheLog(bool on) {
    g_framed = on;
}

void ReportOnPanel(MessageId id, MessageArgs args) {
    Show(id, VisibleText(MessageText(id, DisplayLanguage(), args, true)));
}

void EmptyMessageLine() {
    Show(MessageId::Count, {});
}

UserMessage LatestUserMessage() {
    return Latest();
}

void ClearUserMessage() {
    // The serial starts again at 0 here, unlike in EmptyMessageLine.
    Latest() = UserMessage{};
}

}  // namespace ombrix
