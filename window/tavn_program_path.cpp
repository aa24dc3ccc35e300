/*
 * Finds a program's folder from the path text alone, without asking the file system.
 */
#include "window/tavn_program_path.h"

std::string TavnProgramDirectoryOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return {};
    std::string dir = path.substr(0, cut);
    // path[cut] puts back whichever separator was used.
    if (dir.empty() || dir.back() == ':') dir.push_back(path[cut]);
    return dir;
}
