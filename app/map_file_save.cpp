/*
 * Sets one entry in a map file by reading the whole file into memory, editing the text and handing
 * the result to SaveFileWhole. Every check on the old file comes before that call, so a refusal
 * writes nothing. A file that does not exist counts as empty text, and the edit starts from there.
 */
#include "app/map_file_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/settings/whole_file_save.h"
#include "app/watched_file.h"
#include "keyboard/key_map_file.h"

namespace ombrix {

bool SaveMapFileEntry(const std::string& path, const std::string& name, const std::string& value,
                      std::string* reason) {
    const std::filesystem::path file(path);
    std::error_code error;
    std::string text;
    const auto status = std::filesystem::status(file, error);
    if (status.type() != std::filesystem::file_type::not_found) {
        if (status.type() != std::filesystem::file_type::regular) {
            *reason = "it is not a plain file";
            return false;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in.is_open()) {
            *reason = "it cannot be read: " + std::string(std::strerror(errno));
            return false;
        }
        // One byte more than the limit tells a file that is too large.
        text.resize(WatchedFile::kMaxBytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than the buffer ends the read with the end and fail bits set, so only
        // bad() tells a real read error.
        if (in.bad()) {
            *reason = "it cannot be read";
            return false;
        }
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (text.size() > WatchedFile::kMaxBytes) {
            *reason = "it is larger than " + std::to_string(WatchedFile::kMaxBytes) + " bytes";
            return false;
        }
    }
    const std::string edited = WithMapEntry(text, name, value);
    return SaveFileWhole(path, edited, reason);
}

}  // namespace ombrix
