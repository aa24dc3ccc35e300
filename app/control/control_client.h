#pragma once

#include <string>

#include "app/command_line.h"

namespace ombrix {

// Exit statuses of the client (2, a usage error, is the command line's).
inline constexpr int kClientDone = 0;
inline constexpr int kClientFailed = 1;
inline constexpr int kClientUntypable = 3;
inline constexpr int kClientNotReady = 4;
inline constexpr int kClientNoOmbrix = 5;
inline constexpr int kClientStopped = 6;

// --send, --send-file, --send-key, --status: asks the Ombrix at `address`
// and gives the exit status.
int RunControlClient(const CommandLine& options, const std::string& address);

}  // namespace ombrix
