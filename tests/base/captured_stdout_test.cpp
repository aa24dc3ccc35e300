// The tests' console capture: always ended, nestable.
#include "tests/support/captured_stdout.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace ombrix {
namespace {

void Print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

TEST(StdoutCapture, NestedCapturesKeepTheirOwnText) {
    CapturedStdout outer;
    Print("a");
    {
        CapturedStdout inner;
        Print("b");
        EXPECT_EQ(inner.Take(), "b");
    }
    Print("c");
    EXPECT_EQ(outer.Take(), "ac");
}

// What an ASSERT returning early leaves behind: the capture still ends, and
// the next one works (a bare CaptureStdout would abort the next test).
TEST(StdoutCapture, EndsAtTheEndOfItsScope) {
    {
        CapturedStdout abandoned;
        Print("lost");
    }
    CapturedStdout next;
    Print("kept");
    EXPECT_EQ(next.Take(), "kept");
    next.Begin();
    Print("again");
    EXPECT_EQ(next.Take(), "again");
}

void FailInsideACapture() {
    CapturedStdout captured;
    ADD_FAILURE() << "seen despite the capture";
}

TEST(StdoutCapture, FailuresInsideAreStillReported) {
    EXPECT_NONFATAL_FAILURE(FailInsideACapture(), "seen despite the capture");
}

}  // namespace
}  // namespace ombrix
