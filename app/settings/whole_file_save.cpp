#include "app/settings/whole_file_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/settings/data_folders.h"

namespace ombrix {

bool SaveFileWhole(const std::string& path, const std::string& text, std::string* reason) {
    const std::string temporary = path + ".new." + InstanceUniqueSuffix();
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        if (reason) *reason = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        if (reason) *reason = "the disk took only part of it";
        std::remove(temporary.c_str());
        return false;
    }
    if (!ReplaceFileWith(temporary, path, reason)) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace ombrix
