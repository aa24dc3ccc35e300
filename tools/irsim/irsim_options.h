#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "irdevice/sim_options.h"

namespace ombrix::irsim {

struct CommandOptions {
    SimOptions sim;
    std::int32_t port = 0;           // comN entry of the ports folder; 0: none
    std::vector<std::string> links;  // further symlinks to the device
    bool replace = false;            // take the place of existing symlinks, restored on exit
    std::string logPath;             // JSON lines; empty: no log
    bool help = false;
    bool showVersion = false;
};

// The switches after the program name. False with a reason for bad input.
bool ParseCommandLine(const std::vector<std::string>& args, CommandOptions* options, std::string* error);

const char* UsageText();

}  // namespace ombrix::irsim
