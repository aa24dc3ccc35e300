// The session log against the real standard streams: each line reaches the
// log as it is printed, whatever the console is (here ctest's pipe), and a
// program started with its output closed logs each line once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/desktop/console_tee.h"
#include "app/settings/session_log.h"
#include "tests/support/temp_folder.h"

namespace ombrix {
namespace {

class SessionLog : public TempFolderTest {
protected:
    std::string LogPath() const { return (dir_ / "ombrix.log").string(); }
    // The log's text once it holds part, or after a generous while.
    std::string WaitFor(const std::string& part) {
        std::string text;
        for (int i = 0; i < 1000; ++i) {
            text = ReadWhole(LogPath());
            if (text.find(part) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }
    static std::size_t CountOf(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

// Before the program exits or flushes: a SIGKILL then loses nothing printed.
TEST_F(SessionLog, EachLineReachesTheLogAsItIsPrinted) {
    LogFile log(LogPath());
    StartSessionLog(log, dir_.string());
    std::printf("the first line\n");
    const std::string text = WaitFor("the first line\n");
    std::printf("the second line\n");
    const std::string more = WaitFor("the second line\n");
    StopConsoleTee();
    EXPECT_NE(text.find("the first line\n"), std::string::npos) << text;
    EXPECT_NE(more.find("the second line\n"), std::string::npos) << more;
}

// Started with standard output closed, the log's file must not become
// standard output (each line would be in the log twice, or the console lost).
TEST_F(SessionLog, AClosedStandardOutputDoesNotBecomeTheLog) {
    std::fflush(stdout);
    const int saved = dup(1);
    ASSERT_GE(saved, 0);
    close(1);
    {
        LogFile log(LogPath());
        StartSessionLog(log, dir_.string());
        std::printf("printed with no console\n");
        WaitFor("printed with no console\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // for any copy more
        StopConsoleTee();
    }
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    const std::string text = ReadWhole(LogPath());
    EXPECT_EQ(CountOf(text, "printed with no console\n"), 1u) << text.substr(0, 200);
    EXPECT_FALSE(std::filesystem::exists(LogPath() + ".1")) << "the log went round: the line copied itself";
}

}  // namespace
}  // namespace ombrix
