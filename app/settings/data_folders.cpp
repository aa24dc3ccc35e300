/*
 * Turns the platform's facts into one folder per kind of file, without touching the disk.
 */
#include "app/settings/data_folders.h"

#include <filesystem>

namespace ombrix {

DataFolders ChooseDataFolders(const PlatformFolders& p) {
    const bool beside = !p.program.empty() && p.programWritable && !p.programIsSystem;
    DataFolders folders;
    folders.settings = beside && p.portable ? p.program : p.userSettings;
    folders.log = beside && p.portable ? p.program : p.userState;
    // This one ignores portable, so a writable program folder outside the system folders gets it
    // on Linux too.
    folders.comLog = beside ? p.program : p.userState;
    return folders;
}

std::string PathIn(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace ombrix
