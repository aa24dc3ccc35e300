/*
 * Gives each test its own folder, named after the test and the run's random seed, with helpers to
 * count entries and read files back.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace ombrix {

// A fresh, empty folder under the system's temporary folder for one test,
// removed with all it holds afterwards (made writable first).
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("ombrix-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        // The same test with the same seed gets the same path, so leftovers of an interrupted run
        // are cleared first.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code these calls do not throw on file system errors, even if the test
        // already removed the folder.
        std::error_code error;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(dir_, error);
    }
    // Counts direct children only.
    std::size_t Entries() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()));
    }
    static std::string ReadWhole(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir_;
};

}  // namespace ombrix
