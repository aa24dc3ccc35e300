#pragma once

#include <cstdint>
#include <string>

#include "base/message_table.h"

// The one sink of the messages of message_table.h. Report says a message
// once: a line on the console (which the log copies) and the panel's message
// line, which shows whatever came last.
namespace ombrix {

struct UserMessage {
    std::string text;
    std::uint64_t serial = 0;         // grows with every message; 0: none yet
    MessageId id = MessageId::Count;  // Count: the line emptied
};

void Report(MessageId id, MessageArgs args = {});

// While the console is copied into the log, a console line of Report is
// framed for the copy, which splits it (app/desktop/console_split.h): the log takes
// "[Identifier] English text", the console the text in the display language.
inline constexpr char kReportLogStart = '\x1e';
inline constexpr char kReportConsoleStart = '\x1f';
void FrameReportsForTheLog(bool on);
// The message line alone, where the console has already said the same in
// its own trace (a port scan's "Testing" lines).
void ReportOnPanel(MessageId id, MessageArgs args = {});
// The console alone: a line of its trace that the message line leaves out.
void ReportOnConsole(MessageId id, MessageArgs args = {});
// Empties the message line: what went wrong is over.
void EmptyMessageLine();

UserMessage LatestUserMessage();
// Forgets the message, as at start-up (for tests).
void ClearUserMessage();

}  // namespace ombrix
