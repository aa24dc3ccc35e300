#pragma once

#include <string>
#include <string_view>

#include "base/user_message.h"

namespace ombrix {

// The console's bytes on their way to the console and the log. A line the
// program frames as kLogStart LOG kConsoleStart CONSOLE '\n' gives the log
// LOG and the console CONSOLE (a message in the user's language on the
// console, in English with its identifier in the log); every other byte goes
// to both. Lines may come in any pieces.
class ConsoleSplit {
public:
    static constexpr char kLogStart = kReportLogStart;
    static constexpr char kConsoleStart = kReportConsoleStart;

    void Feed(std::string_view bytes, std::string& console, std::string& log);

private:
    enum class Part { Both, Log, Console };
    Part part_ = Part::Both;
    bool lineStart_ = true;
};

}  // namespace ombrix
