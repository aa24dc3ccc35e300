/*
 * Checks that ReadAutoTypeFile returns no bytes for a pipe, a device or a file without read
 * permission. Each test works in its own temporary folder, made before it and removed after it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "keyboard/auto_type_file.h"

namespace ombrix {
namespace {

class AutoTypeSpecialFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/ombrix_autotype_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dir_;
};

TEST_F(AutoTypeSpecialFile, PipeIsRefusedWithoutWaitingForAWriter) {
    const std::string fifo = dir_ + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadAutoTypeFile(fifo).bytes.has_value());  // opening it would block
}

TEST_F(AutoTypeSpecialFile, DeviceIsRefused) {
    // /dev/zero never reaches an end of file, so reading it to the end would not finish.
    EXPECT_FALSE(ReadAutoTypeFile("/dev/zero").bytes.has_value());
}

TEST_F(AutoTypeSpecialFile, UnreadableFileIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const std::string path = dir_ + "/secret.txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("abc", f);
        std::fclose(f);
    }
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_FALSE(ReadAutoTypeFile(path).bytes.has_value());
}

}  // namespace
}  // namespace ombrix
