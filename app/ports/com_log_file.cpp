/*
 * Writes a byte log in one go and reports the outcome as text.
 */
#include "app/ports/com_log_file.h"

#include <cstdio>

namespace ombrix {

std::string SaveComLogFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return "Cannot open log file.";
    // Empty input skips fwrite, as data() may be null, and counts as complete.
    const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    const bool closed = std::fclose(file) == 0;
    return written == bytes.size() && closed ? kComLogSaved : "File write error.";
}

}  // namespace ombrix
