#pragma once

#include <string>

// The folder part of a program path: everything before the last '\' or '/'.
// A separator that is the root ("/x", "C:\x") is kept, so the result names the
// root rather than an empty or drive-relative path. Empty when the path has no
// separator.
std::string TavnProgramDirectoryOf(const std::string& programPath);

// The per-user folder for what a program installed in a read-only folder
// saves: $XDG_STATE_HOME/ombrix, else $HOME/.local/state/ombrix. A relative or
// empty XDG_STATE_HOME is ignored, as the XDG base directory rules ask. Empty
// when neither gives an absolute folder.
std::string TavnStateFolderFor(const char* xdgStateHome, const char* home);
