/*
 * Collects text into whole lines and writes them to a file that is moved aside when it would grow
 * too large. Append joins pieces in pending_ and passes each finished line to WriteLine, which
 * does the size check and the swap; Finish writes the rest. Open has to succeed first, as both do
 * nothing without an open file. One mutex covers all of this state.
 */
#include "app/settings/log_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace ombrix {

LogFile::LogFile(std::string path, std::uint64_t capBytes) : path_(std::move(path)), cap_(capBytes) {}

bool LogFile::Open(std::string* reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared first so that an old error is not reported as the reason when the stream fails
    // without setting errno.
    errno = 0;
    file_.open(std::filesystem::path(path_), std::ios::binary | std::ios::app);
    if (!file_.is_open()) {
        if (reason) *reason = errno != 0 ? std::strerror(errno) : "cannot be opened";
        failed_ = true;
        return false;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::path(path_), error);
    // An existing file's bytes count towards the cap, since new lines are appended to it.
    size_ = error ? 0 : static_cast<std::uint64_t>(size);
    return true;
}

void LogFile::Append(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_ || !file_.is_open()) return;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            pending_.append(text);
            // A line without an end is cut at the cap, not kept in memory for ever.
            if (pending_.size() >= cap_) {
                WriteLine(pending_);
                pending_.clear();
            }
            return;
        }
        pending_.append(text.substr(0, end + 1));
        WriteLine(pending_);
        pending_.clear();
        text.remove_prefix(end + 1);
    }
}

void LogFile::Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_ || !file_.is_open()) return;
    if (!pending_.empty()) WriteLine(pending_);
    pending_.clear();
    file_.flush();
}

// The caller holds mutex_; locking it again here would be undefined, as std::mutex is not
// recursive.
void LogFile::WriteLine(std::string_view line) {
    // With a cap of 100 and 90 bytes written, 10 more fit and 11 start a new file. An empty file
    // takes a line of any length, so an oversized line does not push out the older copy for
    // nothing.
    if (size_ > 0 && size_ + line.size() > cap_) {
        file_.close();
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(OlderPath()), error);
        std::filesystem::rename(std::filesystem::path(path_), std::filesystem::path(OlderPath()), error);
        file_.open(std::filesystem::path(path_), std::ios::binary | std::ios::trunc);
        size_ = 0;
        if (!file_.is_open()) {
            // From here on Append and Finish return at once, so one failed reopening ends the log
            // for good.
            failed_ = true;
            return;
        }
    }
    file_.write(line.data(), static_cast<std::streamsize>(line.size()));
    file_.flush();
    size_ += line.size();
}

}  // namespace ombrix
