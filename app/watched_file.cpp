#include "app/watched_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace ombrix {

std::optional<WatchedFile::Change> WatchedFile::TakeChange() {
    if (path_.empty()) return std::nullopt;
    std::error_code error;
    const bool exists = std::filesystem::is_regular_file(path_, error);
    const std::filesystem::file_time_type time =
        exists ? std::filesystem::last_write_time(path_, error) : std::filesystem::file_time_type{};
    const std::uintmax_t size = exists ? std::filesystem::file_size(path_, error) : 0;
    if (looked_ && exists == existed_ && time == time_ && size == size_) return std::nullopt;
    looked_ = true;
    existed_ = exists;
    time_ = time;
    size_ = size;
    Change change;
    change.size = size;
    if (!exists) return change;
    if (size > kMaxBytes) {
        change.tooLarge = true;
        return change;
    }
    std::ifstream in(path_, std::ios::binary);
    change.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (change.text.size() > kMaxBytes) {
        change.text.clear();
        change.tooLarge = true;
    }
    return change;
}

}  // namespace ombrix
