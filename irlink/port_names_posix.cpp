#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "irlink/port_names.h"

namespace ombrix {
namespace {

struct DefaultRange {
    std::int32_t firstPort;
    std::int32_t lastPort;
    const char* devicePrefix;
};

// Used only when the ports folder is missing or has had no comN entry.
constexpr DefaultRange kDefaultPorts[] = {
    {1, 4, "/dev/ttyS"},
    {5, 12, "/dev/ttyUSB"},
    {13, 20, "/dev/ttyACM"},
};

// N of an entry named "comN" with N in 1..31, else 0.
std::int32_t PortOfEntry(const char* name) {
    if (std::strncmp(name, "com", 3) != 0) return 0;
    const char* digits = name + 3;
    if (digits[0] < '1' || digits[0] > '9') return 0;
    std::int32_t n = 0;
    for (const char* p = digits; *p; ++p) {
        if (*p < '0' || *p > '9' || p - digits >= 2) return 0;
        n = n * 10 + (*p - '0');
    }
    return n <= kLastPort ? n : 0;
}

bool FolderHasPortEntries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (const dirent* entry = readdir(dir)) {
        if (PortOfEntry(entry->d_name) != 0) {
            any = true;
            break;
        }
    }
    closedir(dir);
    return any;
}

// Whether the ports folder names the ports: decided when a folder is first
// looked at and kept for it, so that its last entry vanishing (a device
// unplugged) does not bring the built-in devices back. A folder without
// entries yet takes over once one appears; another folder (or one made
// anew under another inode) is decided afresh.
bool FolderNamesThePorts(const std::string& folder) {
    struct Decision {
        std::string folder;
        dev_t device = 0;
        ino_t inode = 0;
        bool hasEntries = false;
    };
    static Decision decided;
    struct stat st {};
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const bool same = decided.folder == folder && decided.device == st.st_dev && decided.inode == st.st_ino;
    if (!same || !decided.hasEntries) decided = {folder, st.st_dev, st.st_ino, FolderHasPortEntries(folder)};
    return decided.hasEntries;
}

}  // namespace

std::string PortsFolder() {
    // XDG: a relative XDG_CONFIG_HOME is to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/ombrix/ports";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/ombrix/ports";
    return {};
}

std::string PortDevicePath(std::int32_t port) {
    if (port < kFirstPort || port > kLastPort) return {};
    const std::string folder = PortsFolder();
    if (FolderNamesThePorts(folder)) {
        const std::string entry = folder + "/com" + std::to_string(port);
        struct stat st;
        return lstat(entry.c_str(), &st) == 0 ? entry : std::string();
    }
    for (const DefaultRange& range : kDefaultPorts) {
        if (port >= range.firstPort && port <= range.lastPort) {
            return range.devicePrefix + std::to_string(port - range.firstPort);
        }
    }
    return {};
}

std::string DescribePort(std::int32_t port) {
    const std::string path = PortDevicePath(port);
    if (path.empty()) return "no device";
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return path;
    return path + " -> " + std::string(target, static_cast<std::size_t>(n));
}

}  // namespace ombrix
