#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "controller_test_support.h"
#include "keyboard/auto_type_file.h"

namespace ombrix {
namespace {

using testing::Concat;
using testing::StrokeEvents;
using testing::TestController;
using Events = std::vector<KeyEvent>;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct Typed {
    Events events;
    std::vector<std::int64_t> tickMs;  // when each group of events was queued, from the start
};

class AutoType : public ::testing::Test {
protected:
    // Turns the main loop 1 ms at a time, the queue draining at once, until
    // typing ends or maxMs pass.
    Typed Run(std::int64_t maxMs = 60000) {
        Typed typed;
        const ClockTicks start = ClockNow();
        for (std::int64_t ms = 0; ms <= maxMs && c_.IsAutoTyping(); ++ms) {
            c_.Step();
            if (!c_.Queued().empty()) {
                const Events events = c_.Drain();
                typed.events.insert(typed.events.end(), events.begin(), events.end());
                typed.tickMs.push_back(ElapsedMilliseconds(start, ClockNow()));
            }
            clock_->AdvanceMilliseconds(1);
        }
        return typed;
    }

    ScopedManualClock clock_;
    TestController c_;
};

TEST_F(AutoType, BasicLineTypesReturnThenWaitsForTheLine) {
    c_.StartAutoTypeText(Bytes("10 PRINT 1\r\n2"), KeyboardController::kBasicLineWaitMs);
    const Typed typed = Run();
    const Events line =
        Concat({StrokeEvents(fmkey::NUM_1), StrokeEvents(fmkey::NUM_0), StrokeEvents(fmkey::MID_SPACE),
                StrokeEvents(fmkey::P, true), StrokeEvents(fmkey::R, true), StrokeEvents(fmkey::I, true),
                StrokeEvents(fmkey::N, true), StrokeEvents(fmkey::T, true), StrokeEvents(fmkey::MID_SPACE),
                StrokeEvents(fmkey::NUM_1)});
    EXPECT_EQ(typed.events, Concat({line, StrokeEvents(fmkey::RETURN), StrokeEvents(fmkey::NUM_2)}));
    ASSERT_EQ(typed.tickMs.size(), 12u);
    for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(typed.tickMs[i], 50 * static_cast<std::int64_t>(i + 1));
    // The line feed after the carriage return takes no tick of its own.
    EXPECT_EQ(typed.tickMs[11] - typed.tickMs[10], 550);
    EXPECT_FALSE(c_.IsAutoTyping());
}

TEST_F(AutoType, WithoutLineWaitTheNextLineFollowsOneTickLater) {
    c_.StartAutoTypeText(Bytes("1\r2"), 0);
    const Typed typed = Run();
    EXPECT_EQ(typed.tickMs, (std::vector<std::int64_t>{50, 100, 150}));
}

TEST_F(AutoType, LineFeedsAloneTypeNoReturn) {
    c_.StartAutoTypeText(Bytes("a\nb\n"), 500);
    EXPECT_EQ(Run().events, Concat({StrokeEvents(fmkey::A), StrokeEvents(fmkey::B)}));
}

struct EscapeCase {
    std::string text;
    Events expected;
};

TEST_F(AutoType, EscapesAndUntypableBytes) {
    const Events yen = StrokeEvents(fmkey::YEN);
    const EscapeCase cases[] = {
        {"\\\\\\CLS\r", Concat({StrokeEvents(fmkey::CLS), StrokeEvents(fmkey::RETURN)})},
        {"\\\\\\HOME", StrokeEvents(fmkey::HOME)},
        {"\\\\\\PF1\\\\\\PF10\n", Concat({StrokeEvents(fmkey::PF1), StrokeEvents(fmkey::PF10)})},
        {"\\\\\\LEFT_SHIFT", StrokeEvents(fmkey::LEFT_SHIFT)},
        {"\\\\\\WAITING",
         Concat({StrokeEvents(fmkey::I, true), StrokeEvents(fmkey::N, true), StrokeEvents(fmkey::G, true)})},
        // Unknown names, lower case, and a name running into a letter are typed literally.
        {"\\\\\\FOO", Concat({yen, yen, yen, StrokeEvents(fmkey::F, true), StrokeEvents(fmkey::O, true),
                              StrokeEvents(fmkey::O, true)})},
        {"\\\\\\cls",
         Concat({yen, yen, yen, StrokeEvents(fmkey::C), StrokeEvents(fmkey::L), StrokeEvents(fmkey::S)})},
        {"\\\\\\CLSX", Concat({yen, yen, yen, StrokeEvents(fmkey::C, true), StrokeEvents(fmkey::L, true),
                               StrokeEvents(fmkey::S, true), StrokeEvents(fmkey::X, true)})},
        // Backslashes at the very end of the text.
        {"a\\\\", Concat({StrokeEvents(fmkey::A), yen, yen})},
        {"a\\\\\\", Concat({StrokeEvents(fmkey::A), yen, yen, yen})},
        {"\\\\\\WAI", Concat({yen, yen, yen, StrokeEvents(fmkey::W, true), StrokeEvents(fmkey::A, true),
                              StrokeEvents(fmkey::I, true)})},
        // NULs, control characters and bytes from 127 up are skipped.
        {std::string("a\0\x01\x7f\x80\xff\x1b b", 9),
         Concat({StrokeEvents(fmkey::A), StrokeEvents(fmkey::MID_SPACE), StrokeEvents(fmkey::B)})},
    };
    for (const EscapeCase& ec : cases) {
        c_.StartAutoTypeText(Bytes(ec.text), 0);
        EXPECT_EQ(Run().events, ec.expected) << ec.text;
    }
}

TEST_F(AutoType, WaitEscapeTakesOneTick) {
    c_.StartAutoTypeText(Bytes("\\\\\\WAITa"), 0);
    EXPECT_EQ(Run().tickMs, (std::vector<std::int64_t>{100}));
}

TEST_F(AutoType, EmptyTextEndsAfterOneTick) {
    c_.StartAutoTypeText({}, 500);
    EXPECT_TRUE(c_.IsAutoTyping());
    clock_->AdvanceMilliseconds(49);
    c_.Step();
    EXPECT_TRUE(c_.IsAutoTyping());
    clock_->AdvanceMilliseconds(1);
    c_.Step();
    EXPECT_FALSE(c_.IsAutoTyping());
    EXPECT_TRUE(c_.Queued().empty());
}

TEST_F(AutoType, WaitsForTheQueueToEmptyAndSpendsTheTick) {
    c_.TapKey(fmkey::CAPS, false, false, false);  // the link is not ready: stays queued
    c_.StartAutoTypeText(Bytes("a"), 0);
    clock_->AdvanceMilliseconds(50);
    c_.Step();
    EXPECT_EQ(c_.Queued(), StrokeEvents(fmkey::CAPS));
    c_.Drain();
    clock_->AdvanceMilliseconds(49);
    c_.Step();  // the busy tick was used up
    EXPECT_TRUE(c_.Queued().empty());
    clock_->AdvanceMilliseconds(1);
    c_.Step();
    EXPECT_EQ(c_.Queued(), StrokeEvents(fmkey::A));
}

TEST_F(AutoType, PasteReplacesTypingInProgressAndStopKeepsWhatIsQueued) {
    c_.StartAutoTypeText(Bytes("abc"), 0);
    const Typed first = Run(100);
    EXPECT_EQ(first.events, Concat({StrokeEvents(fmkey::A), StrokeEvents(fmkey::B)}));
    c_.StartAutoTypeText(Bytes("xy"), 500);
    const Typed second = Run();
    EXPECT_EQ(second.events, Concat({StrokeEvents(fmkey::X), StrokeEvents(fmkey::Y)}));

    c_.StartAutoTypeText(Bytes("pq"), 0);
    clock_->AdvanceMilliseconds(50);
    c_.Step();
    c_.StopAutoType();
    EXPECT_FALSE(c_.IsAutoTyping());
    EXPECT_EQ(c_.Queued(), StrokeEvents(fmkey::P));
}

TEST_F(AutoType, PauseDoesNotStopIt) {
    c_.SetPaused(true);
    c_.StartAutoTypeText(Bytes("a"), 0);
    EXPECT_EQ(Run().events, StrokeEvents(fmkey::A));
}

class AutoTypeFile : public AutoType {
protected:
    void SetUp() override {
        // A fresh folder per test, also when several runs of this program
        // share the temporary folder.
        std::random_device random;
        do {
            dir_ = std::filesystem::temp_directory_path() /
                   ("ombrix_autotype_" + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(dir_));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Write(const std::string& name, const std::string& content) {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    // Typing something first shows that a refused file also ends it.
    void ExpectRefused(const std::string& fileName) {
        c_.StartAutoTypeText(Bytes("abc"), 0);
        c_.StartAutoType(fileName, 500);
        EXPECT_FALSE(c_.IsAutoTyping()) << fileName;
    }

    std::filesystem::path dir_;
};

TEST_F(AutoTypeFile, TypesTheFileContentWithItsLineWait) {
    c_.StartAutoType(Write("prog.bas", "1\r\n2"), 500);
    const Typed typed = Run();
    EXPECT_EQ(typed.events,
              Concat({StrokeEvents(fmkey::NUM_1), StrokeEvents(fmkey::RETURN), StrokeEvents(fmkey::NUM_2)}));
    EXPECT_EQ(typed.tickMs.back() - typed.tickMs[1], 550);
}

TEST_F(AutoTypeFile, EmptyFileEndsAfterOneTick) {
    c_.StartAutoType(Write("empty.txt", ""), 0);
    EXPECT_TRUE(c_.IsAutoTyping());
    const Typed typed = Run();
    EXPECT_TRUE(typed.events.empty());
    EXPECT_FALSE(c_.IsAutoTyping());
}

TEST_F(AutoTypeFile, BinaryFileTypesOnlyItsPrintableBytes) {
    std::string binary;
    for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(255 - i));
    c_.StartAutoType(Write("blob.bin", binary), 0);
    const Typed typed = Run(100000);
    EXPECT_FALSE(c_.IsAutoTyping());
    // Tab, the 95 characters from space to tilde, and the carriage return.
    EXPECT_EQ(typed.tickMs.size(), 97u);
}

TEST_F(AutoTypeFile, MissingEmptyNameAndDirectoryAreRefused) {
    ExpectRefused("");
    ExpectRefused((dir_ / "missing.txt").string());
    ExpectRefused(dir_.string());
}

TEST_F(AutoTypeFile, FilesOfTheSizeLimitOrMoreAreRefused) {
    const std::string path = Write("five.txt", "12345");
    EXPECT_FALSE(ReadAutoTypeFile(path, 5).has_value());
    const auto below = ReadAutoTypeFile(path, 6);
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(*below, Bytes("12345"));
}

TEST_F(AutoTypeFile, TwoGibibyteFileIsRefusedNotSizedNegative) {
    // Sparse: no 2 GiB is written to disk.
    const std::string path = Write("huge.txt", "");
    std::error_code ec;
    std::filesystem::resize_file(path, kMaxAutoTypeFileBytes, ec);
    if (ec) GTEST_SKIP() << "cannot make a sparse file here: " << ec.message();
    ExpectRefused(path);
    std::filesystem::resize_file(path, kMaxAutoTypeFileBytes + 7, ec);
    ExpectRefused(path);
}

}  // namespace
}  // namespace ombrix
