#include "app/typing_resume.h"

#include <filesystem>
#include <system_error>

#include "base/user_message.h"

namespace ombrix {

std::optional<ResumePoint> ResumePointOf(const std::string& file, std::uint64_t line) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(file, error);
    if (error) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(full, error);
    if (error) return std::nullopt;
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(full, error);
    if (error) return std::nullopt;
    return ResumePoint{full.string(), line, static_cast<std::uint64_t>(size),
                       static_cast<std::int64_t>(modified.time_since_epoch().count())};
}

ResumeFile LookAtResumeFile(const ResumePoint& point) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(point.file, error)) return ResumeFile::Gone;
    const std::optional<ResumePoint> now = ResumePointOf(point.file, point.line);
    if (!now) return ResumeFile::Gone;
    return now->size == point.size && now->modified == point.modified ? ResumeFile::Same
                                                                      : ResumeFile::Changed;
}

std::string BaseNameOf(const std::string& file) {
    const std::size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

void ReportResumeOffer(const ResumePoint& point, ResumeFile file) {
    const MessageId id = file == ResumeFile::Same      ? MessageId::ResumeOffered
                         : file == ResumeFile::Changed ? MessageId::ResumeOfferedChanged
                                                       : MessageId::ResumeFileGone;
    Report(id,
           {{"name", BaseNameOf(point.file)}, {"line", std::to_string(point.line)}, {"file", point.file}});
}

}  // namespace ombrix
