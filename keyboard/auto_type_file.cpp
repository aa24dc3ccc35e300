/*
 * Loads a whole file into memory for typing and turns each way that can fail into a console
 * message plus a result without bytes. The checks run from cheap to costly: kind of file, opening,
 * size, limit, memory and only then the read. Only a file over the limit also sets tooLarge, which
 * lets a caller tell that refusal from the others. The check function goes through the same reader
 * with the default limit, so it accepts the files that typing accepts.
 */
#include "keyboard/auto_type_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "base/user_message.h"

namespace ombrix {
namespace {}  // namespace

AutoTypeFileRead ReadAutoTypeFile(const std::string& fileName, std::uint64_t maxBytes) {
    // Folders, pipes and devices have no size to type (and a pipe would block).
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    // A path that does not exist passes this test on purpose; the failed open below then reports
    // it as missing.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        Report(MessageId::FileIsNotAFile, {{"file", fileName}});
        return {};
    }
    std::ifstream file(fileName, std::ios::binary);
    if (!file.is_open()) {
        const bool missing = !std::filesystem::exists(status);
        Report(missing ? MessageId::FileIsMissing : MessageId::FileDoesNotOpen, {{"file", fileName}});
        return {};
    }
    // The stream's offsets are 64-bit on every platform, so a large file
    // cannot show up as a negative or wrapped size.
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(0, std::ios::beg);
    // tellg gives -1 on failure, which must be caught before the cast to unsigned makes it a huge
    // size.
    if (end < 0 || !file) {
        Report(MessageId::FileDoesNotRead, {{"file", fileName}});
        return {};
    }
    const auto size = static_cast<std::uint64_t>(end);
    // Tested before any memory is taken; a file of exactly maxBytes is still accepted.
    if (size > maxBytes) {
        Report(MessageId::FileTooLarge,
               {{"file", fileName}, {"size", std::to_string(size)}, {"limit", std::to_string(maxBytes)}});
        AutoTypeFileRead refused;
        refused.tooLarge = true;
        return refused;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        Report(MessageId::FileNeedsTooMuchMemory, {{"file", fileName}});
        return {};
    }
    if (size > 0) file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A file that shrank after it was measured gives a gcount below size and is refused. An empty
    // file skips the read, so gcount stays 0 and the result holds an empty vector, not nullopt.
    if (static_cast<std::uint64_t>(file.gcount()) != size || (size > 0 && !file)) {
        Report(MessageId::FileReadShort, {{"file", fileName}});
        return {};
    }
    AutoTypeFileRead read;
    read.bytes = std::move(bytes);
    return read;
}

std::optional<TextCheck> CheckAutoTypeFile(const std::string& fileName, const TypingPace& pace) {
    const AutoTypeFileRead read = ReadAutoTypeFile(fileName);
    if (!read.bytes) return std::nullopt;
    return CheckText(*read.bytes, pace);
}

}  // namespace ombrix
