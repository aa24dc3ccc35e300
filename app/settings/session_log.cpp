/*
 * Runs the steps in order until one fails, and that failure is reported once.
 */
#include "app/settings/session_log.h"

#include "app/desktop/console_tee.h"
#include "app/settings/data_folders.h"
#include "base/user_message.h"

namespace ombrix {

void StartSessionLog(LogFile& log, const std::string& folder) {
    KeepStandardStreamsOpen();
    // This text is reported when the folder is empty or cannot be made, because Open, which may
    // replace it, is then not reached.
    std::string reason = "no folder for it";
    if (folder.empty() || !EnsureFolder(folder) || !log.Open(&reason)) {
        Report(MessageId::LogNotWritten, {{"path", log.Path()}, {"reason", reason}});
    } else if (!StartConsoleTee(log, &reason)) {
        Report(MessageId::LogNotCopied, {{"path", log.Path()}, {"reason", reason}});
    }
}

}  // namespace ombrix
