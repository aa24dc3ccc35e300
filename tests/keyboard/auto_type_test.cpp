/*
 * Checks how the keyboard controller turns a text or a file into timed FM77AV key strokes, and
 * what it reports about them. A test starts typing, then alternates controller steps with small
 * moves of a manual clock, so the expected times are exact and no real waiting is needed. The
 * queue has to be drained between steps, because typing holds back while events are still queued.
 * The fixture's run loop does that and records the events with their times. A second fixture adds
 * a temporary folder for the tests that read files, including those that must be refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "controller_test_support.h"
#include "keyboard/auto_type_file.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::StrokeEvents;
using testing::TestController;
using Events = std::vector<KeyEvent>;

// A time stands for one tick's group, not for one event: a shifted letter adds four events but one
// entry in tickMs. Ticks that queue nothing, such as a skipped byte, a WAIT escape or the closing
// NUL, leave no entry, so gaps between times can be longer than a tick.
struct Typed {
    Events events;
    std::vector<std::int64_t> tickMs;  // when each group of events was queued, from the start
};

// Holds the clock and the controller that a test drives. One controller may be started several
// times within a test; Run measures its times from the clock reading at its own call, so call it
// straight after the start if the times matter.
class AutoType : public ::testing::Test {
protected:
    // Turns the main loop 1 ms at a time, the queue draining at once, until
    // typing ends or maxMs pass.
    Typed Run(std::int64_t maxMs = 60000) {
        Typed typed;
        const ClockTicks start = ClockNow();
        // The limit is inclusive: Run(100) steps at 0 through 100 ms and so still takes the tick
        // at 100.
        for (std::int64_t ms = 0; ms <= maxMs && c_.IsAutoTyping(); ++ms) {
            c_.Step();
            if (!c_.Queued().empty()) {
                // Emptying the queue before the next step keeps the following tick from being
                // spent on waiting.
                const Events events = c_.Drain();
                typed.events.insert(typed.events.end(), events.begin(), events.end());
                typed.tickMs.push_back(ElapsedMilliseconds(start, ClockNow()));
            }
            // The clock moves after the step, so it ends 1 ms past the last step taken. Tests that
            // go on from there have to count that millisecond.
            clock_->AdvanceMilliseconds(1);
        }
        return typed;
    }

    // Declared before the controller, so the manual clock is in place when the controller is
    // constructed and outlives it.
    ScopedManualClock clock_;
    TestController c_;
};

// Ten characters, the RETURN and the 2 make twelve groups. The first eleven come at 50 to 550 ms;
// the last follows after its own 50 ms tick plus the 500 ms line wait, at 1100.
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

// The pace is the line wait first, then the character wait. After the RETURN at 140 the b needs 50
// + 40 + 100 ms and comes at 330; the closing NUL adds 50 + 40 and ends typing at 420. The NUL
// queues nothing, so it shows in the time left but not in tickMs.
TEST_F(AutoType, CharacterWaitFollowsEveryKeyAndCountsInTheTimeLeft) {
    // a 50, RETURN 140 (+40 +100), b 330, the closing NUL 420.
    c_.StartAutoTypeText(Bytes("a\rb"), TypingPace{100, 40});
    EXPECT_EQ(c_.GetAutoTypeProgress().msLeft, 420);
    const Typed typed = Run();
    EXPECT_EQ(typed.tickMs, (std::vector<std::int64_t>{50, 140, 330}));
}

TEST_F(AutoType, ProgressNamesTheLineAndTheEndLineSaysWhatWasTyped) {
    // Capturing has to begin before the start, since the first message is printed there.
    CapturedStdout captured;
    c_.StartAutoTypeText(Bytes("1 A\r\n2 \xE6\xBC\xA2\r\n3 \xE2\x96\x88\xE2\x96\x88\r\n"), TypingPace{},
                         TextSource{"TinyGalaxy.bas", true});
    EXPECT_EQ(c_.GetAutoTypeProgress().line, 1u);
    // The line end after the third line does not open a fourth.
    EXPECT_EQ(c_.GetAutoTypeProgress().lines, 3u);
    std::vector<std::uint64_t> linesSeen;
    for (int ms = 0; ms < 5000 && c_.IsAutoTyping(); ++ms) {
        const std::uint64_t line = c_.GetAutoTypeProgress().line;
        // Records a line number only when it changes, so a line that was skipped or returned to
        // would show in the list.
        if (linesSeen.empty() || linesSeen.back() != line) linesSeen.push_back(line);
        c_.Step();
        c_.Drain();
        clock_->AdvanceMilliseconds(1);
    }
    EXPECT_EQ(linesSeen, (std::vector<std::uint64_t>{1, 2, 3}));
    const std::string out = captured.Take();
    EXPECT_NE(out.find("Auto-typing TinyGalaxy.bas from line 1 of 3; line wait 0 ms, character wait 0 ms.\n"),
              std::string::npos)
        << out;
    // Characters without a key are included in the count and line ends are not: 3 in the first
    // line, 3 in the second and 4 in the third make 10.
    EXPECT_NE(out.find("Typed TinyGalaxy.bas: 3 lines, 10 characters in 0:01; 3 characters had no FM77AV key "
                       "(lines 2, 3).\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(c_.AutoTyping().LastEnd().stopped);
}

TEST_F(AutoType, FromALineTypesThatLineOnAndStopSaysWhereItStopped) {
    CapturedStdout captured;
    c_.StartAutoTypeText(Bytes("1\r\n2\r\n3\r\n4"), TypingPace{}, TextSource{"L.bas", true}, 3);
    EXPECT_EQ(c_.GetAutoTypeProgress().line, 3u);
    const Typed typed = Run(120);  // 3 and its RETURN
    EXPECT_EQ(typed.events, Concat({StrokeEvents(fmkey::NUM_3), StrokeEvents(fmkey::RETURN)}));
    EXPECT_EQ(c_.AutoTyping().FirstOpenLine(), 3u) << "the RETURN was queued, not yet taken before a step";
    // Run(120) left the clock at 121 ms, so 30 more make 151, past the tick due at 150. That step
    // takes the line feed without a tick of its own and types the 4.
    clock_->AdvanceMilliseconds(30);
    c_.Step();
    EXPECT_EQ(c_.AutoTyping().FirstOpenLine(), 4u);
    c_.StopAutoType();
    EXPECT_TRUE(c_.AutoTyping().LastEnd().stopped);
    EXPECT_EQ(c_.AutoTyping().LastEnd().resumeLine, 4u);
    EXPECT_NE(captured.Take().find("Stopped L.bas at line 4 of 4: 1 line, 2 characters in 0:01.\n"),
              std::string::npos);

    // Past the end: nothing typed, and the reason said.
    captured.Begin();
    // Two lines that both end in CR LF are still two lines, so asking for the third is already
    // past the end.
    EXPECT_EQ(c_.StartAutoTypeText(Bytes("1\r\n2\r\n"), TypingPace{}, TextSource{"L.bas", true}, 3),
              AutoTypeStart::PastTheEnd);
    EXPECT_FALSE(c_.IsAutoTyping());
    EXPECT_NE(captured.Take().find("L.bas has 2 lines; there is no line 3 to type from. Nothing typed."),
              std::string::npos);
    // A pasted text is not remembered, and the end line says so.
    captured.Begin();
    c_.StartAutoTypeText(Bytes("ab"), TypingPace{}, TextSource{{}, false, MessageId::ClipboardText});
    // Stopped before any step, which is why the message reports no lines, no characters and 0:00.
    c_.StopAutoType();
    EXPECT_NE(
        captured.Take().find("Stopped the clipboard text at line 1 of 1: 0 lines, 0 characters in 0:00. "
                             "Texts that are not files are not remembered."),
        std::string::npos);
}

// Counts and the lines named are said in the language of the sentence around them.
TEST_F(AutoType, TheEndLineSpeaksTheDisplayLanguageCountsIncluded) {
    // Each row gives the language, the text, where it came from, whether it is stopped at once,
    // and a part of the expected output. In the first row the 1, the space, the character without
    // a key and the 2 make four characters.
    const struct {
        Language language;
        std::string text;
        TextSource source;
        bool stop;
        const char* said;
    } cases[] = {
        {Language::Japanese, "1 \xE6\xBC\xA2\r\n2\r\n", TextSource{"G.bas", true}, false,
         "G.bas を入力しました: 2 行、4 文字、0:01。FM77AV のキーにない文字が 1 文字（1 行目）。\n"},
        {Language::Japanese, "ab", TextSource{{}, false, MessageId::ClipboardText}, true,
         "クリップボードのテキスト の入力を 1 行中 1 行目で中止しました: 0 行、0 文字、0:00。"},
        {Language::English, "\xE6\xBC\xA2\r\n\xE6\xBC\xA2", TextSource{}, false,
         "Typed the text: 2 lines, 2 characters in 0:01; 2 characters had no FM77AV key (lines 1, 2).\n"},
    };
    for (const auto& c : cases) {
        SetDisplayLanguage(c.language);
        CapturedStdout captured;
        c_.StartAutoTypeText(Bytes(c.text), TypingPace{}, c.source);
        // After a stop Run returns at once, because typing is no longer in progress; otherwise it
        // types to the end, where the closing message is printed.
        if (c.stop) c_.StopAutoType();
        Run();
        // The display language outlives the test's own objects, so it goes back to English once
        // the message has been printed.
        SetDisplayLanguage(Language::English);
        const std::string out = captured.Take();
        EXPECT_NE(out.find(c.said), std::string::npos) << c.said << "\n" << out;
    }
    // Past ten lines the rest are counted.
    CapturedStdout captured;
    std::string many;
    for (int i = 0; i < 12; ++i) many += "\xE6\xBC\xA2\r";
    SetDisplayLanguage(Language::Japanese);
    c_.StartAutoTypeText(Bytes(many), TypingPace{});
    Run();
    SetDisplayLanguage(Language::English);
    EXPECT_NE(captured.Take().find("（1, 2, 3, 4, 5, 6, 7, 8, 9, 10 行目ほか 2 行）"), std::string::npos);
}

TEST_F(AutoType, TheConsoleListsTheFirstHundredCharactersWithoutAKeyAndCountsTheRest) {
    std::string text;
    for (int i = 0; i < 130; ++i) text += "\xE6\xBC\xA2";
    CapturedStdout captured;
    c_.StartAutoTypeText(Bytes(text), TypingPace{});
    // Taken without a single step, so the list must already be printed when typing starts.
    const std::string out = captured.Take();
    std::size_t listed = 0;
    // Each listed character appears under its code point, so counting U+6F22 counts the entries:
    // 100 of the 130, with the other 30 in the closing summary.
    for (std::size_t at = out.find("U+6F22"); at != std::string::npos; at = out.find("U+6F22", at + 1))
        ++listed;
    EXPECT_EQ(listed, 100u) << out;
    EXPECT_NE(out.find("\n  and 30 more\n"), std::string::npos) << out;
}

// Compares the estimate given at the start with the time typing then really takes. For "A\r\nB"
// with a 500 ms wait, A is due at 50, RETURN at 100, B at 650 and the closing NUL at 700.
TEST_F(AutoType, TimeLeftCountsTicksLineWaitsAndWaitEscapes) {
    const struct {
        std::string text;
        std::uint64_t lineWaitMs;
        std::int64_t ms;  // until typing ends; the queue drains at once here
    } rows[] = {
        {"ab", 0, 150},                          // two characters and the closing NUL
        {"A\r\nB", 500, 50 + 550 + 50 + 50},     // the LF takes no tick, the line wait counts
        {"1\r2\r", 300, 4 * 50 + 2 * 300 + 50},  // every RETURN waits
        {"\\\\\\WAIT\\\\\\WAIT", 0, 150},        // each escape one tick
        {"\\\\\\CLS\r", 500, 50 + 550 + 50},     // a key name and its RETURN
        {"\n\x01~", 500, 50 + 500 + 3 * 50},     // a LF alone waits too; untypeable bytes take their tick
        {"", 500, 50},
    };
    for (const auto& row : rows) {
        c_.StartAutoTypeText(Bytes(row.text), row.lineWaitMs);
        const AutoTypeProgress start = c_.GetAutoTypeProgress();
        EXPECT_EQ(start.percent, 0) << row.text;
        EXPECT_EQ(start.msLeft, row.ms) << row.text;
        const ClockTicks began = ClockNow();
        Run();
        // Run moves the clock once more after the step that ended typing, hence the 1 ms taken
        // off.
        EXPECT_EQ(ElapsedMilliseconds(began, ClockNow()) - 1, row.ms) << row.text;  // Run's last turn
        EXPECT_EQ(c_.GetAutoTypeProgress().msLeft, 0) << row.text;
    }
}

// The estimate must fall by exactly 1 ms per turn, also during the line wait from 150 to 750 ms,
// where nothing is typed.
TEST_F(AutoType, TimeLeftCountsDownWithTheClockThroughLineWaits) {
    c_.StartAutoTypeText(Bytes("ab\rcd"), 550);  // a 50, b 100, RETURN 150, c 750, d 800, NUL 850
    std::int64_t mismatches = 0;
    std::int32_t lastPercent = 0;
    for (std::int64_t ms = 0; ms < 2000 && c_.IsAutoTyping(); ++ms) {
        // Read before the step, so at turn ms exactly that much time has passed and 850 - ms must
        // be left.
        const AutoTypeProgress p = c_.GetAutoTypeProgress();
        // Mismatches are counted and checked once after the loop, so a wrong estimate gives one
        // failure instead of hundreds.
        if (p.msLeft != 850 - ms) ++mismatches;
        EXPECT_GE(p.percent, lastPercent);
        lastPercent = p.percent;
        // 425 of 850 ms is exactly half.
        if (ms == 425) {
            EXPECT_EQ(p.percent, 50);  // halfway, in the line wait
        }
        c_.Step();
        c_.Drain();
        clock_->AdvanceMilliseconds(1);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(c_.IsAutoTyping());
    c_.StartAutoTypeText(Bytes("abc"), 0);
    c_.StopAutoType();
    // Stopping early drops the time left to zero, yet the percentage does not jump to 100.
    EXPECT_EQ(c_.GetAutoTypeProgress().msLeft, 0);
    EXPECT_EQ(c_.GetAutoTypeProgress().percent, 0);
}

// CR, CR LF and a LF alone each end a line with RETURN and the line wait;
// a CR LF is one line end, a LF CR two.
TEST_F(AutoType, EveryKindOfLineEndTypesReturnAndWaits) {
    const Events a = StrokeEvents(fmkey::A);
    const Events b = StrokeEvents(fmkey::B);
    const Events ret = StrokeEvents(fmkey::RETURN);
    // In the last row the LF types RETURN at 100 and the CR after it types a second one at 650,
    // each with its 500 ms wait, so b comes at 1200. With CR LF the LF adds neither a stroke nor
    // time.
    const struct {
        std::string text;
        Events expected;
        std::vector<std::int64_t> tickMs;
    } cases[] = {
        {"a\nb\n", Concat({a, ret, b, ret}), {50, 100, 650, 700}},
        {"a\r\nb\r\n", Concat({a, ret, b, ret}), {50, 100, 650, 700}},
        {"a\rb\r", Concat({a, ret, b, ret}), {50, 100, 650, 700}},
        {"\n\n", Concat({ret, ret}), {50, 600}},
        {"a\r\nb\nc\r",
         Concat({a, ret, b, ret, StrokeEvents(fmkey::C), ret}),
         {50, 100, 650, 700, 1250, 1300}},
        {"a\n\rb", Concat({a, ret, ret, b}), {50, 100, 650, 1200}},
    };
    for (const auto& tc : cases) {
        c_.StartAutoTypeText(Bytes(tc.text), 500);
        const Typed typed = Run();
        EXPECT_EQ(typed.events, tc.expected) << tc.text;
        EXPECT_EQ(typed.tickMs, tc.tickMs) << tc.text;
    }
}

// A text and the strokes it must give; timing is not compared here.
struct EscapeCase {
    std::string text;
    Events expected;
};

TEST_F(AutoType, EscapesAndUntypableBytes) {
    const Events yen = StrokeEvents(fmkey::YEN);
    // In the source each backslash is written twice, so six stand for the three that open an
    // escape. WAIT takes effect even when letters follow, so WAITING leaves ING to be typed, while
    // CLSX is not taken as CLS. The text with control bytes passes its length of 9, since a string
    // built from the literal alone would end at the embedded NUL.
    const EscapeCase cases[] = {
        {"\\\\\\CLS\r", Concat({StrokeEvents(fmkey::CLS), StrokeEvents(fmkey::RETURN)})},
        {"\\\\\\HOME", StrokeEvents(fmkey::HOME)},
        {"\\\\\\PF1\\\\\\PF10\n",
         Concat({StrokeEvents(fmkey::PF1), StrokeEvents(fmkey::PF10), StrokeEvents(fmkey::RETURN)})},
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

// The escape uses up the tick at 50 without queuing anything, so the a comes at 100.
TEST_F(AutoType, WaitEscapeTakesOneTick) {
    c_.StartAutoTypeText(Bytes("\\\\\\WAITa"), 0);
    EXPECT_EQ(Run().tickMs, (std::vector<std::int64_t>{100}));
}

// Even without text the closing NUL needs its tick: typing is still on at 49 ms and over at 50,
// and the 500 ms line wait plays no part.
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

// Turns that each come a little late, as the loop's wake-ups do, put off no
// tick after them; a stall starts the cadence afresh and is not made up.
TEST_F(AutoType, TicksKeepTheirCadenceThroughSlightlyLateTurnsNotThroughStalls) {
    c_.StartAutoTypeText(Bytes(std::string(60, 'a')), 0);
    const ClockTicks start = ClockNow();
    std::vector<double> tickMs;  // when each character was queued
    // One turn of the main loop, followed by a clock step of the caller's choice, which may be a
    // fraction of a millisecond.
    auto turn = [&](ClockTicks step) {
        c_.Step();
        if (!c_.Queued().empty()) {
            c_.Drain();
            tickMs.push_back(static_cast<double>(ClockNow() - start) / kTicksPerMillisecond);
        }
        clock_->AdvanceTicks(step);
    };
    while (tickMs.size() < 40) turn(13 * kTicksPerMillisecond / 10);  // a turn every 1.3 ms
    // Each character may be late by at most about one turn. If every tick were counted from the
    // late turn before it, 39 turns of 1.3 ms would make each one 50.7 ms long, and the fortieth
    // character would come 28 ms late.
    for (std::size_t k = 0; k < tickMs.size(); ++k) {
        EXPECT_LT(tickMs[k] - 50.0 * static_cast<double>(k + 1), 1.31) << "character " << k;
    }
    clock_->AdvanceMilliseconds(200);  // the loop held up for 200 ms
    const std::size_t before = tickMs.size();
    while (tickMs.size() < before + 3) turn(kTicksPerMillisecond);
    // The first character after the stall is overdue and goes out at once. Were the missed ticks
    // made up, the next ones would follow on the very next turns instead of 50 ms apart.
    EXPECT_GE(tickMs[before + 1] - tickMs[before], 50.0);
    EXPECT_GE(tickMs[before + 2] - tickMs[before + 1], 50.0);
}

TEST_F(AutoType, WaitsForTheQueueToEmptyAndSpendsTheTick) {
    c_.TapKey(fmkey::CAPS, false, false, false);  // the link is not ready: stays queued
    c_.StartAutoTypeText(Bytes("a"), 0);
    // The tick at 50 ms finds CAPS still queued and types nothing. Emptying the queue right after
    // does not bring the a forward: it waits for the next tick, at 100 ms.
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
    // Takes the ticks at 50 and 100, so the c is still to come when the next text replaces it.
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
    // The stroke queued before the stop is still there to be sent, so its key release is not lost;
    // the q is never queued.
    EXPECT_EQ(c_.Queued(), StrokeEvents(fmkey::P));
}

// Typing runs to its end although the controller was paused before it started.
TEST_F(AutoType, PauseDoesNotStopIt) {
    c_.SetPaused(true);
    c_.StartAutoTypeText(Bytes("a"), 0);
    EXPECT_EQ(Run().events, StrokeEvents(fmkey::A));
}

// Adds a private folder to the typing fixture. Files are written through Write, and ExpectRefused
// checks that a file which cannot be typed leaves no typing in progress.
class AutoTypeFile : public AutoType {
protected:
    void SetUp() override {
        // A fresh folder per test, also when several runs of this program
        // share the temporary folder.
        std::random_device random;
        // create_directory returns false when the name is already taken, so the loop draws another
        // name instead of sharing a folder.
        do {
            dir_ = std::filesystem::temp_directory_path() /
                   ("ombrix_autotype_" + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(dir_));
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a failed clean-up does not fail the
        // test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Write(const std::string& name, const std::string& content) {
        const std::filesystem::path path = dir_ / name;
        // Binary mode keeps CR and LF as given on every platform. The stream is a temporary that
        // closes at the end of the statement, so the content is written out before the path is
        // used.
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
    // The RETURN is the second group, at 100 ms, and the 2 comes at 650: one 50 ms tick plus the
    // 500 ms line wait.
    EXPECT_EQ(typed.tickMs.back() - typed.tickMs[1], 550);
}

// An empty file counts as read, unlike a missing one: typing starts and ends with the closing
// NUL's tick.
TEST_F(AutoTypeFile, EmptyFileEndsAfterOneTick) {
    c_.StartAutoType(Write("empty.txt", ""), 0);
    EXPECT_TRUE(c_.IsAutoTyping());
    const Typed typed = Run();
    EXPECT_TRUE(typed.events.empty());
    EXPECT_FALSE(c_.IsAutoTyping());
}

TEST_F(AutoTypeFile, BinaryFileTypesOnlyItsPrintableBytes) {
    std::string binary;
    // The bytes run from 255 down to 0, so 12 and 11 lie between the CR and the LF. They are
    // therefore two separate line ends with a RETURN each, which gives 1 + 95 + 2 = 98 groups.
    for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(255 - i));
    c_.StartAutoType(Write("blob.bin", binary), 0);
    const Typed typed = Run(100000);
    EXPECT_FALSE(c_.IsAutoTyping());
    // Tab, the 95 characters from space to tilde, the carriage return and the line feed.
    EXPECT_EQ(typed.tickMs.size(), 98u);
}

// A directory exists and has a path like a file, but it must be refused just as a missing file is.
TEST_F(AutoTypeFile, MissingEmptyNameAndDirectoryAreRefused) {
    ExpectRefused("");
    ExpectRefused((dir_ / "missing.txt").string());
    ExpectRefused(dir_.string());
}

// The limit itself is allowed: five bytes fail against 4 and pass against 5. tooLarge is set along
// with the absent bytes.
TEST_F(AutoTypeFile, FilesAboveTheSizeLimitAreRefused) {
    const std::string path = Write("five.txt", "12345");
    const AutoTypeFileRead over = ReadAutoTypeFile(path, 4);
    EXPECT_FALSE(over.bytes.has_value());
    EXPECT_TRUE(over.tooLarge);
    const AutoTypeFileRead at = ReadAutoTypeFile(path, 5);
    ASSERT_TRUE(at.bytes.has_value());
    EXPECT_FALSE(at.tooLarge);
    EXPECT_EQ(*at.bytes, Bytes("12345"));
}

TEST_F(AutoTypeFile, SixteenMebibytesAreTypedOneByteMoreIsRefused) {
    // Sparse files: nothing of this size is written to disk.
    const std::string path = Write("big.txt", "");
    std::error_code ec;
    std::filesystem::resize_file(path, kMaxAutoTypeBytes + 1, ec);
    // Not every file system can grow a file this way, so the test is skipped there instead of
    // failing.
    if (ec) GTEST_SKIP() << "cannot make a sparse file here: " << ec.message();
    ExpectRefused(path);
    EXPECT_EQ(c_.AutoTypeRefusals(), 1u);
    // 2^31 is one more than a signed 32-bit number can hold; a size kept in one would turn
    // negative and slip under the limit.
    std::filesystem::resize_file(path, std::uint64_t{1} << 31, ec);  // 2 GiB: not sized negative
    ExpectRefused(path);
    EXPECT_EQ(c_.AutoTypeRefusals(), 2u);
    std::filesystem::resize_file(path, kMaxAutoTypeBytes, ec);
    c_.StartAutoType(path, 0);
    EXPECT_TRUE(c_.IsAutoTyping());
    // The accepted file leaves the count at the two refusals before it.
    EXPECT_EQ(c_.AutoTypeRefusals(), 2u);
}

// The limit applies to the text without its closing NUL: one byte over is refused, while exactly
// the limit plus a NUL is accepted, although that vector is also one byte longer than the limit.
TEST_F(AutoType, PastedTextAboveTheLimitIsRefused) {
    std::vector<std::uint8_t> text(kMaxAutoTypeBytes + 1, 'a');
    text.push_back(0);  // the clipboard's closing NUL is not text
    c_.StartAutoTypeText({'x'}, 0);
    c_.StartAutoTypeText(std::move(text), 500);
    EXPECT_FALSE(c_.IsAutoTyping());  // and what ran before has stopped
    EXPECT_EQ(c_.AutoTypeRefusals(), 1u);
    std::vector<std::uint8_t> limit(kMaxAutoTypeBytes, 'a');
    limit.push_back(0);
    c_.StartAutoTypeText(std::move(limit), 500);
    EXPECT_TRUE(c_.IsAutoTyping());
    EXPECT_EQ(c_.AutoTypeRefusals(), 1u);
}

}  // namespace
}  // namespace ombrix
