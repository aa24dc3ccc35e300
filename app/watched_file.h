#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ombrix {

// A small text file that the user may edit while the program runs: its text
// once at the first look, and again whenever its time or size changed.
class WatchedFile {
public:
    static constexpr std::uintmax_t kMaxBytes = 64 * 1024;

    struct Change {
        std::string text;  // empty when the file is gone or too large
        bool tooLarge = false;
        std::uintmax_t size = 0;
    };

    WatchedFile() = default;
    explicit WatchedFile(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

    // The file as it is now, if it changed since the last look (the first
    // look always counts; a missing file as an empty one).
    std::optional<Change> TakeChange();

private:
    std::string path_;
    bool looked_ = false;
    bool existed_ = false;
    std::filesystem::file_time_type time_{};
    std::uintmax_t size_ = 0;
};

}  // namespace ombrix
