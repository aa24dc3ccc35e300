#pragma once

#include <string>

// The folder part of a program path: everything before the last '\' or '/'.
// A separator that is the root ("/x", "C:\x") is kept, so the result names the
// root rather than an empty or drive-relative path. Empty when the path has no
// separator.
std::string TavnProgramDirectoryOf(const std::string& programPath);
