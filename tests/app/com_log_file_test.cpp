#include "app/ports/com_log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ombrix {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators give the raw bytes; formatted reading would skip white space.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ComLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture do not share a folder.
        dir = fs::temp_directory_path() /
              ("ombrix-comlog-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

TEST_F(ComLogFile, WritesEveryByteAndReplacesAnEarlierFile) {
    const fs::path path = dir / "comlog.bin";
    // The first file is longer than the second, so a tail left behind would show.
    ASSERT_EQ(SaveComLogFile(path.string(), std::vector<std::uint8_t>(1000, 0xAB)), "Saved comlog.bin");
    // 0, 0x1A and CR LF are bytes that a text-mode file could alter or stop at.
    const std::vector<std::uint8_t> bytes{0, 1, 0x1A, 13, 10, 0xFF};
    EXPECT_EQ(SaveComLogFile(path.string(), bytes), "Saved comlog.bin");
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST_F(ComLogFile, EmptyLogWritesAnEmptyFile) {
    const fs::path path = dir / "comlog.bin";
    EXPECT_EQ(SaveComLogFile(path.string(), {}), "Saved comlog.bin");
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(ComLogFile, UnopenablePathIsReported) {
    EXPECT_EQ(SaveComLogFile((dir / "missing" / "comlog.bin").string(), {1, 2}), "Cannot open log file.");
    EXPECT_EQ(SaveComLogFile(dir.string(), {1, 2}), "Cannot open log file.");  // a folder
}

TEST_F(ComLogFile, FullDeviceIsAWriteErrorNotSaved) {
    // On /dev/full the buffered write succeeds and only the close fails.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(SaveComLogFile("/dev/full", {1, 2, 3}), "File write error.");
    // Far more than a usual stream buffer holds, so here the device is reached before the close.
    EXPECT_EQ(SaveComLogFile("/dev/full", std::vector<std::uint8_t>(100000, 7)), "File write error.");
}

}  // namespace
}  // namespace ombrix
