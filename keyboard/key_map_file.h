#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "keyboard/host_key_map.h"

namespace ombrix {

struct KeyMapRead {
    std::vector<HostKeyMap::Entry> entries;
    std::vector<std::string> problems;  // "line 2: unknown host key "ALTGR""
};

// The keys.map file: "HOSTKEY = FM77AV_KEY" lines (host keys by the names of
// the host key table, NONE to unmap), "#" comments, names in any case; a
// damaged line is skipped.
KeyMapRead ParseKeyMap(std::string_view text);

}  // namespace ombrix
