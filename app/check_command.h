#pragma once

#include "app/command_line.h"

namespace ombrix {

// Exit codes of ombrix --check.
inline constexpr int kCheckAllTypable = 0;
inline constexpr int kCheckUnreadable = 2;
inline constexpr int kCheckSomeUntypable = 3;

// ombrix --check FILE: every character without an FM77AV key as
// "LINE:COLUMN U+2588 █", then the lines, characters and typing times.
int RunCheckCommand(const CommandLine& options);

}  // namespace ombrix
