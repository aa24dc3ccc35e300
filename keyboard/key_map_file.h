#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/message_table.h"
#include "keyboard/host_key_map.h"

namespace ombrix {

struct KeyMapRead {
    std::vector<HostKeyMap::Entry> entries;
    std::vector<Message> problems;  // "line 2: unknown host key "ALTGR""
};

// The keys.map file: "HOSTKEY = FM77AV_KEY" lines (host keys by the names of
// the host key table, NONE to unmap), "#" comments, names in any case; a
// damaged line is skipped.
KeyMapRead ParseKeyMap(std::string_view text);

// A map file's text (keys.map or pad.map) with `name` given `value`: the last
// line that names it gets `value` as its first word after "=" (what follows,
// a turbo rate or a comment, stays); with no such line, "NAME = VALUE" is
// added at the end, in the file's line ends. Every other byte stays as it was,
// damaged lines included.
std::string WithMapEntry(std::string_view text, std::string_view name, std::string_view value);

}  // namespace ombrix
