/*
 * Sorts console bytes one at a time into console text and log text. part_ and lineStart_ outlive
 * each call to Feed, so a frame may be split anywhere between calls, and each stream needs its own
 * object.
 */
#include "app/desktop/console_split.h"

namespace ombrix {

void ConsoleSplit::Feed(std::string_view bytes, std::string& console, std::string& log) {
    for (const char c : bytes) {
        switch (part_) {
            case Part::Both:
                // Elsewhere in a line the mark is an ordinary byte and goes to both.
                if (c == kLogStart && lineStart_) {
                    part_ = Part::Log;
                    continue;
                }
                console.push_back(c);
                log.push_back(c);
                break;
            case Part::Log:
                if (c == kConsoleStart) {
                    part_ = Part::Console;
                    continue;
                }
                // A frame cut short by its line end still ends the line for both.
                if (c == '\n') {
                    console.push_back(c);
                    part_ = Part::Both;
                }
                log.push_back(c);
                break;
            case Part::Console:
                // The line end closes the frame for both sides, so LOG and CONSOLE each become a
                // full line.
                if (c == '\n') {
                    log.push_back(c);
                    part_ = Part::Both;
                }
                console.push_back(c);
                break;
        }
        lineStart_ = c == '\n';
    }
}

}  // namespace ombrix
