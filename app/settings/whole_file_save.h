#pragma once

#include <string>

namespace ombrix {

// Writes text to a new file beside path and puts it in path's place in one
// step (ReplaceFileWith); false with the reason (when asked for) otherwise,
// path untouched and nothing left beside it.
bool SaveFileWhole(const std::string& path, const std::string& text, std::string* reason);

}  // namespace ombrix
