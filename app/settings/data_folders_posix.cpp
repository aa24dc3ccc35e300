/*
 * Answers the folder questions on Linux, from /proc, the environment and a few system calls.
 * CurrentPlatformFolders gathers the facts that ChooseDataFolders decides on; the other functions
 * do the file work at the chosen place. Failures come back as an empty string or false, not as
 * exceptions of their own.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings/data_folders.h"

namespace ombrix {
namespace {

// Folders the package manager owns: nothing of the user's goes there.
bool IsSystemFolder(const std::string& folder) {
    for (const char* root : {"/usr", "/opt", "/bin", "/sbin"}) {
        const std::string r = root;
        // The added slash makes the match end at a folder name: /usr/bin counts as under /usr,
        // /usrdata does not.
        if (folder == r || folder.rfind(r + "/", 0) == 0) return true;
    }
    return false;
}

// $XDG_..._HOME/ombrix when it is absolute (the base directory rules ignore
// a relative one), else $HOME/fallback/ombrix; empty without either.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/ombrix";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/" + fallback + "/ombrix";
    return {};
}

std::string ProgramFolder() {
    char path[4096];
    // readlink writes no terminating zero, so the string below is built from the length it
    // returns.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return {};
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t cut = exe.rfind('/');
    // For a program directly under the root, cut is 0 and the one slash is kept; otherwise
    // /home/a/ombrix gives /home/a.
    return cut == std::string::npos ? std::string() : exe.substr(0, cut == 0 ? 1 : cut);
}

}  // namespace

PlatformFolders CurrentPlatformFolders() {
    PlatformFolders p;
    p.program = ProgramFolder();
    p.programWritable = !p.program.empty() && access(p.program.c_str(), W_OK) == 0;
    p.programIsSystem = IsSystemFolder(p.program);
    p.portable = false;
    p.userSettings = XdgFolder("XDG_CONFIG_HOME", ".config");
    p.userState = XdgFolder("XDG_STATE_HOME", ".local/state");
    return p;
}

bool ReplaceFileWith(const std::string& from, const std::string& to, std::string* reason) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    if (reason) *reason = std::strerror(errno);
    return false;
}

std::string InstanceUniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    // Process 1234 gets 1234.0, then 1234.1: the process id separates instances, the atomic
    // counter separates calls and threads within one.
    return std::to_string(static_cast<long>(getpid())) + "." + std::to_string(counter++);
}

bool EnsureFolder(const std::string& folder) {
    if (folder.empty()) return false;
    // Each missing level in turn (mkdir -p); an existing one is fine.
    for (std::size_t cut = folder.find('/', 1);; cut = folder.find('/', cut + 1)) {
        // For /a/b this makes /a, then /a/b; the search starts at 1 to skip the root's slash.
        // Results are ignored because an existing level also makes mkdir fail; the stat below
        // gives the answer.
        mkdir(folder.substr(0, cut).c_str(), 0700);
        if (cut == std::string::npos) break;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace ombrix
