#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ombrix {

// The console output of a stretch of a test. Unlike a bare
// CaptureStdout/GetCapturedStdout pair it always ends: an ASSERT that
// returns early cannot leave the capture open for the next test, and when the
// test has failed, what was captured (the failure text among it) is printed.
// Captures nest: an inner one pauses the outer, which keeps its own text.
class CapturedStdout {
public:
    CapturedStdout() { Begin(); }
    ~CapturedStdout() {
        if (!active_) return;
        const std::string text = Take();
        if (::testing::Test::HasFailure()) std::fputs(text.c_str(), stdout);
    }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    // Starts again after Take.
    void Begin() {
        if (active_) return;
        std::vector<CapturedStdout*>& open = Open();
        if (!open.empty()) open.back()->text_ += ::testing::internal::GetCapturedStdout();
        ::testing::internal::CaptureStdout();
        open.push_back(this);
        active_ = true;
    }

    // Ends the capture and returns what it holds.
    std::string Take() {
        if (!active_) return std::string();
        std::vector<CapturedStdout*>& open = Open();
        // Inner captures end first; one left open inside this one ends here.
        while (!open.empty() && open.back() != this) open.back()->Take();
        std::string text = text_ + ::testing::internal::GetCapturedStdout();
        text_.clear();
        open.pop_back();
        active_ = false;
        if (!open.empty()) ::testing::internal::CaptureStdout();
        return text;
    }

private:
    static std::vector<CapturedStdout*>& Open() {
        static std::vector<CapturedStdout*> open;
        return open;
    }

    std::string text_;  // captured before an inner capture paused this one
    bool active_ = false;
};

}  // namespace ombrix
