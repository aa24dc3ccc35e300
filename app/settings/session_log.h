#pragma once

#include <string>

#include "app/settings/log_file.h"

namespace ombrix {

// Every console line into log as well, from here on: the standard streams
// kept open first (a closed one would give its descriptor to the log), the
// folder made, the file opened, the console copied. Without a folder or file
// for it the program goes on without a log and says so once.
void StartSessionLog(LogFile& log, const std::string& folder);

}  // namespace ombrix
