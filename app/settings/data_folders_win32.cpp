/*
 * Answers the folder questions on Windows, from environment variables, the module's path and a
 * real write attempt. CurrentPlatformFolders gathers the facts and sets portable, which lets
 * ChooseDataFolders keep settings and log beside the program. The calls use the ANSI forms of the
 * Windows functions, so paths are in the process's ANSI code page.
 */
#include <windows.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings/data_folders.h"

namespace ombrix {
namespace {

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7F can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Variable(const char* name) {
    char value[MAX_PATH + 1] = {};
    const DWORD n = GetEnvironmentVariableA(name, value, MAX_PATH);
    // When the buffer is too small the call returns the size needed instead of the length, so a
    // value that does not fit counts as unset, not as a cut one.
    return n > 0 && n < MAX_PATH ? std::string(value, n) : std::string();
}

// Program Files (either kind) and the Windows folder.
bool IsSystemFolder(const std::string& folder) {
    const std::string f = Lower(folder);
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"}) {
        const std::string root = Lower(Variable(name));
        // An unset variable has to be skipped: with an empty root the prefix would be a lone
        // backslash, which matches a network path such as \\server\share.
        if (root.empty()) continue;
        if (f == root || f.rfind(root + "\\", 0) == 0) return true;
    }
    return false;
}

// A folder is writable when a file can be made in it (its ACL decides, which
// the read-only attribute does not show).
bool CanWriteIn(const std::string& folder) {
    const std::string probe = folder + "\\ombrix-write-test.tmp";
    // CREATE_NEW refuses to touch a file that already has this name, and the folder then counts as
    // not writable. DELETE_ON_CLOSE removes the probe when the handle closes.
    const HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

std::string ProgramFolder() {
    char path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path cut to fit returns the full buffer size, so this length means the folder is unknown.
    if (n == 0 || n >= MAX_PATH) return {};
    const std::string exe(path, n);
    const std::size_t cut = exe.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : exe.substr(0, cut);
}

std::string UnderVariable(const char* name) {
    const std::string root = Variable(name);
    return root.empty() ? std::string() : root + "\\Ombrix";
}

}  // namespace

PlatformFolders CurrentPlatformFolders() {
    PlatformFolders p;
    p.program = ProgramFolder();
    p.programWritable = !p.program.empty() && CanWriteIn(p.program);
    p.programIsSystem = IsSystemFolder(p.program);
    p.portable = true;
    p.userSettings = UnderVariable("APPDATA");
    p.userState = UnderVariable("LOCALAPPDATA");
    return p;
}

bool ReplaceFileWith(const std::string& from, const std::string& to, std::string* reason) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (reason) {
        char text[256] = {};
        // System messages end in a line break, which the loop below strips so that the reason fits
        // inside a sentence. If no message is found, text stays zeroed and the reason is empty.
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                       text, sizeof text, nullptr);
        std::string t = text;
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
        *reason = t;
    }
    return false;
}

std::string InstanceUniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(static_cast<unsigned long>(GetCurrentProcessId())) + "." +
           std::to_string(counter++);
}

bool EnsureFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code error;
    // The error_code forms do not throw for file system errors; the check below decides, so a
    // folder that already exists is a success.
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

}  // namespace ombrix
