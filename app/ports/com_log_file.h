#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrix {

// Writes `bytes` to `path` (replacing it) and returns the status-line message:
// "Saved comlog.bin", "File write error." when not every byte reached the file
// (a short write, or a failed close, which is where a full disk shows), or
// "Cannot open log file.".
inline constexpr const char* kComLogSaved = "Saved comlog.bin";
std::string SaveComLogFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace ombrix
