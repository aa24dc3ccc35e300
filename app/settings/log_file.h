#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace ombrix {

// The console's lines kept in a file of capped size: when the next line would
// take it past the cap, the file becomes its one older copy (NAME.1, replacing
// the last one) and a new file starts. Lines are written whole, each as it
// ends; several writers may share one LogFile.
class LogFile {
public:
    static constexpr std::uint64_t kDefaultCapBytes = std::uint64_t{1} << 20;

    explicit LogFile(std::string path, std::uint64_t capBytes = kDefaultCapBytes);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens the file for appending; false (with the reason) when it cannot be.
    bool Open(std::string* reason);
    // Text as it comes, in any pieces; each line goes out once it ends.
    void Append(std::string_view text);
    // Writes what is left of an unfinished line.
    void Finish();

    const std::string& Path() const { return path_; }
    std::string OlderPath() const { return path_ + ".1"; }

private:
    void WriteLine(std::string_view line);

    std::mutex mutex_;
    std::string path_;
    std::uint64_t cap_;
    std::uint64_t size_ = 0;
    std::ofstream file_;
    std::string pending_;
    bool failed_ = false;
};

}  // namespace ombrix
