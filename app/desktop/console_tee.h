#pragma once

#include <string>

#include "app/settings/log_file.h"

namespace ombrix {

// Copies all the program writes to its standard output and error (its own
// lines, the libraries', the children's) into log as well; the console gets
// every byte as before, each line as it is printed. False, with
// the reason, when the copy cannot be set up: the console is then untouched.
// (console_tee_posix.cpp, console_tee_win32.cpp)
bool StartConsoleTee(LogFile& log, std::string* reason);

// Standard input, output and error that are closed become the null device, so
// that no file the program opens takes their place; first thing at start-up.
void KeepStandardStreamsOpen();

// Writes out what is still on its way and gives the console its own streams
// back; before the LogFile goes.
void StopConsoleTee();

}  // namespace ombrix
