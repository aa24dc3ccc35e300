/*
 * Follows one resume point through the life of its file: ResumePointOf records the file and the
 * line, LookAtResumeFile compares that record with the file as it is now, and ReportResumeOffer
 * turns the answer into a user message. The steps build on each other, so their order matters.
 */
#include "app/typing_resume.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/user_message.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

TEST(TypingResume, AFileIsTheSameChangedOrGoneAndTheOfferSaysWhich) {
    const std::string file = ::testing::TempDir() + "/TinyGalaxy.bas";
    std::ofstream(file, std::ios::binary) << "10 A\r\n20 B\r\n";
    const std::optional<ResumePoint> point = ResumePointOf(file, 2);
    ASSERT_TRUE(point.has_value());
    // Two lines of six bytes each; binary mode keeps the CR LF as written.
    EXPECT_EQ(point->size, 12u);
    EXPECT_EQ(point->line, 2u);
    EXPECT_TRUE(std::filesystem::path(point->file).is_absolute());
    EXPECT_EQ(LookAtResumeFile(*point), ResumeFile::Same);

    // The same size, another time: changed too.
    const auto written = std::filesystem::last_write_time(file);
    std::filesystem::last_write_time(file, written + std::chrono::seconds(5));
    EXPECT_EQ(LookAtResumeFile(*point), ResumeFile::Changed);
    // With the old time back the file counts as the same again: only the recorded values matter.
    std::filesystem::last_write_time(file, written);
    EXPECT_EQ(LookAtResumeFile(*point), ResumeFile::Same);
    std::ofstream(file, std::ios::binary | std::ios::app) << "30 C\r\n";
    EXPECT_EQ(LookAtResumeFile(*point), ResumeFile::Changed);

    // The answer is passed in, so these texts do not depend on the file's present state.
    const struct {
        ResumeFile file;
        std::string says;
    } offers[] = {
        {ResumeFile::Same, "TinyGalaxy.bas stopped at line 2: RESUME types from there"},
        {ResumeFile::Changed,
         "TinyGalaxy.bas stopped at line 2 and has changed since: RESUME types from line 2 of it as it is "
         "now"},
        {ResumeFile::Gone, "TinyGalaxy.bas stopped at line 2, but the file is gone (" + point->file + ")"},
    };
    for (const auto& offer : offers) {
        CapturedStdout console;
        ReportResumeOffer(*point, offer.file);
        console.Take();
        EXPECT_EQ(LatestUserMessage().text, offer.says);
    }
    std::filesystem::remove(file);
    EXPECT_EQ(LookAtResumeFile(*point), ResumeFile::Gone);
    // A missing file gives no resume point at all.
    EXPECT_FALSE(ResumePointOf(file, 1).has_value());
}

}  // namespace
}  // namespace ombrix
