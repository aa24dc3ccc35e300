#include "keyboard/auto_type_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>

namespace ombrix {

AutoTypeFileRead ReadAutoTypeFile(const std::string& fileName, std::uint64_t maxBytes) {
    // Folders, pipes and devices have no size to type (and a pipe would block).
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        std::printf("\"%s\" is not a file; not auto-typing it.\n", fileName.c_str());
        return {};
    }
    std::ifstream file(fileName, std::ios::binary);
    if (!file.is_open()) {
        std::printf("Cannot open \"%s\" for auto-type.\n", fileName.c_str());
        return {};
    }
    // The stream's offsets are 64-bit on every platform, so a large file
    // cannot show up as a negative or wrapped size.
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(0, std::ios::beg);
    if (end < 0 || !file) {
        std::printf("Cannot read \"%s\"; not auto-typing it.\n", fileName.c_str());
        return {};
    }
    const auto size = static_cast<std::uint64_t>(end);
    if (size > maxBytes) {
        std::printf("\"%s\" is too large to auto-type (%llu bytes, at most %llu).\n", fileName.c_str(),
                    static_cast<unsigned long long>(size), static_cast<unsigned long long>(maxBytes));
        AutoTypeFileRead refused;
        refused.tooLarge = true;
        return refused;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        std::printf("Not enough memory to auto-type \"%s\".\n", fileName.c_str());
        return {};
    }
    if (size > 0) file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (static_cast<std::uint64_t>(file.gcount()) != size || (size > 0 && !file)) {
        std::printf("Cannot read all of \"%s\"; not auto-typing it.\n", fileName.c_str());
        return {};
    }
    AutoTypeFileRead read;
    read.bytes = std::move(bytes);
    return read;
}

}  // namespace ombrix
