#include "app/settings/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/settings/data_folders.h"
#include "app/settings/whole_file_save.h"

namespace ombrix {
namespace {

constexpr int kFreeBadNames = 9;

}  // namespace

SettingsLoad LoadSettingsFile(const std::string& path) {
    SettingsLoad load;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(path), error)) return load;
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in.is_open()) {
        load.problems.push_back({MessageId::SettingsUnreadable, {{"reason", std::strerror(errno)}}});
        return load;
    }
    // One byte more than the limit tells a file that is too large.
    std::string text(kMaxSettingsBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    in.close();
    SettingsRead read = ParseSettings(text);
    load.settings = read.settings;
    load.problems = std::move(read.problems);
    if (load.problems.empty()) return load;
    const std::string bad = (std::filesystem::path(path).parent_path() / "settings.bad").string();
    if (ReplaceFileWith(path, bad, nullptr)) {
        load.keptAs = bad;
        return load;
    }
    // settings.bad is a folder, read-only or held open: a name nothing has yet.
    for (int n = 1; n <= kFreeBadNames; ++n) {
        const std::string other = bad + "." + std::to_string(n);
        const auto there = std::filesystem::symlink_status(std::filesystem::path(other), error);
        if (there.type() == std::filesystem::file_type::not_found && ReplaceFileWith(path, other, nullptr)) {
            load.keptAs = other;
            break;
        }
    }
    return load;
}

bool SaveSettingsFile(const std::string& path, const Settings& settings, std::string* reason) {
    return SaveFileWhole(path, FormatSettings(settings), reason);
}

}  // namespace ombrix
