#pragma once

#include <string>

namespace ombrix {

// Sets one entry of a map file (keys.map, pad.map) on disk, keeping every
// other line as the user wrote it (see WithMapEntry). The file is read anew
// and replaced in one step (a new file renamed over it), so a failure leaves
// it as it was. A file that cannot be read, or is larger than the program
// reads, is not touched. False with the reason when nothing was written.
bool SaveMapFileEntry(const std::string& path, const std::string& name, const std::string& value,
                      std::string* reason);

}  // namespace ombrix
