#pragma once

#include <string>

namespace ombrix {

// What the platform says about where the program may keep its files.
struct PlatformFolders {
    std::string program;  // the program's own folder; empty when unknown
    bool programWritable = false;
    bool programIsSystem = false;  // /usr, /opt; Program Files, the Windows folder
    // Keep settings and the log beside the program when it may (a portable
    // program on Windows); on Linux they always go to the user's folders.
    bool portable = false;
    std::string userSettings;  // $XDG_CONFIG_HOME/ombrix; %APPDATA%\Ombrix
    std::string userState;     // $XDG_STATE_HOME/ombrix; %LOCALAPPDATA%\Ombrix
};

// Where the settings file, the log and comlog.bin go. Never into a system
// folder, whoever runs the program (root too); empty when nowhere fits.
struct DataFolders {
    std::string settings;
    std::string log;
    std::string comLog;
};

// The one rule: beside the program when its folder is writable and not a
// system folder (for settings and log only when portable), else the user's
// folders.
DataFolders ChooseDataFolders(const PlatformFolders& platform);

// The platform's answer for the running program (data_folders_posix.cpp,
// data_folders_win32.cpp).
PlatformFolders CurrentPlatformFolders();

// Creates a folder and its missing parents, for this user only where the
// platform has such a thing; true when it exists afterwards.
bool EnsureFolder(const std::string& folder);

// Puts from in to's place in one step, replacing to: a reader sees the old
// file or the new one, never a part (rename; MoveFileEx on Windows).
bool ReplaceFileWith(const std::string& from, const std::string& to, std::string* reason);

// A name part no other running instance uses at the same time.
std::string InstanceUniqueSuffix();

// The file's path in folder ("name" alone when folder is empty).
std::string PathIn(const std::string& folder, const char* name);

}  // namespace ombrix
