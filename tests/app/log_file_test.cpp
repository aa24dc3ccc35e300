#include "app/settings/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

using LogFileTest = TempFolderTest;

// Lines are written whole as they end, in whatever pieces they come; past the
// cap the file becomes its one older copy, and the copy before that goes.
TEST_F(LogFileTest, WholeLinesCappedWithOneOlderCopy) {
    const fs::path path = dir_ / "ombrix.log";
    LogFile log(path.string(), 20);
    ASSERT_TRUE(log.Open(nullptr));
    log.Append("0123456");
    EXPECT_EQ(ReadWhole(path), "") << "an unfinished line waits";
    log.Append("89\nabc\n");
    EXPECT_EQ(ReadWhole(path), "012345689\nabc\n");
    log.Append("defghij\n");  // 14 + 8 > 20: a new file
    EXPECT_EQ(ReadWhole(path), "defghij\n");
    EXPECT_EQ(ReadWhole(log.OlderPath()), "012345689\nabc\n");
    log.Append("klmnopqrstu\nvw");  // 8 + 12 fits exactly
    EXPECT_EQ(ReadWhole(path), "defghij\nklmnopqrstu\n");
    log.Append("x\n");
    EXPECT_EQ(ReadWhole(path), "vwx\n");
    EXPECT_EQ(ReadWhole(log.OlderPath()), "defghij\nklmnopqrstu\n");
    log.Append("no end");
    log.Finish();
    EXPECT_EQ(ReadWhole(path), "vwx\nno end");
    EXPECT_EQ(Entries(), 2u);
}

TEST_F(LogFileTest, AnExistingLogIsContinuedAndCountsTowardsTheCap) {
    const fs::path path = dir_ / "ombrix.log";
    std::ofstream(path, std::ios::binary) << "earlier run\n";
    LogFile log(path.string(), 16);
    ASSERT_TRUE(log.Open(nullptr));
    log.Append("next\n");
    EXPECT_EQ(ReadWhole(path), "next\n");
    EXPECT_EQ(ReadWhole(log.OlderPath()), "earlier run\n");
}

TEST_F(LogFileTest, ALogThatCannotBeOpenedSaysWhyAndTakesNothing) {
    LogFile log((dir_ / "missing" / "ombrix.log").string());
    std::string reason;
    EXPECT_FALSE(log.Open(&reason));
    EXPECT_FALSE(reason.empty());
    log.Append("a line\n");  // no crash, nothing written
    log.Finish();
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

}  // namespace
}  // namespace ombrix
