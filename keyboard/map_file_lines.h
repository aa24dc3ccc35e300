#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/message_table.h"

namespace ombrix {

// `s` without the white space at either end.
std::string_view TrimSpaces(std::string_view s);

// Reads a map file (keys.map, pad.map) a line at a time: "NAME = VALUE"
// lines, "#" to the end of a line a comment, blank lines passed over.
// `entry` takes a line's two sides, trimmed, and says what is wrong with it
// (no message: nothing); a line without "=" is a problem that shows `form`,
// the way to write one. Returns the problems, each "line N: what".
std::vector<Message> ReadMapLines(
    std::string_view text, std::string_view form,
    const std::function<Message(std::string_view name, std::string_view value)>& entry);

}  // namespace ombrix
