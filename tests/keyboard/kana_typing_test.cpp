// Kana in auto-typed text and live typing, with the kana lock the program keeps.
#include <gtest/gtest.h>

#include <string>

#include "controller_test_support.h"
#include "tests/support/captured_stdout.h"

namespace ombrix {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::StrokeEvents;
using testing::TestController;
using Events = std::vector<KeyEvent>;

Events K(Fm77avKey key, bool shift = false) {
    return StrokeEvents(key, shift);
}

// One tap toggles the lock, so the same events stand for switching it on and for switching it off.
const Events kKana = StrokeEvents(fmkey::KANA);

class KanaTyping : public ::testing::Test {
protected:
    // Turns the main loop 1 ms at a time, the queue draining at once.
    Events Run(std::int64_t maxMs = 60000) {
        Events typed;
        // The limit ends the loop for a text that never finishes, so such a case fails on its
        // events instead of hanging the test.
        for (std::int64_t ms = 0; ms <= maxMs && c_.IsAutoTyping(); ++ms) {
            c_.Step();
            const Events events = c_.Drain();
            typed.insert(typed.end(), events.begin(), events.end());
            clock_->AdvanceMilliseconds(1);
        }
        // Takes what is still queued when no text is being typed, also when the loop above never
        // ran.
        const Events rest = c_.Drain();
        typed.insert(typed.end(), rest.begin(), rest.end());
        return typed;
    }
    // A KANA tap only toggles, so it is sent just when the lock differs from the wanted state. The
    // drain keeps that tap out of the events the test compares next.
    void SetLock(bool on) {
        if (c_.IsKanaLockOn() != on) c_.TapKey(fmkey::KANA, false, false, false);
        c_.Drain();
    }

    // Members are built in this order and destroyed in reverse, so the manual clock is there
    // before the controller and outlasts it.
    ScopedManualClock clock_;
    TestController c_;
};

// 10 PRINT "ｹﾞｰﾑ ｵｰﾊﾞｰ" and RETURN, with the lock off before and after.
const Events& GameOverLine() {
    using namespace fmkey;
    // A voiced kana takes two strokes, the kana and the voiced mark on AT: ｹﾞ is COLON, AT. The
    // space between the words leaves the lock on, the closing quote needs it off, and CR LF gives
    // a single RETURN.
    static const Events line = Concat({
        K(NUM_1),     K(NUM_0),   K(MID_SPACE),    K(P, true),   K(R, true),
        K(I, true),   K(N, true), K(T, true),      K(MID_SPACE), K(DOUBLE_QUOTE),
        kKana,        K(COLON),   K(AT),           K(YEN),       K(RIGHT_SQUARE_BRACKET),
        K(MID_SPACE), K(K6),      K(YEN),          K(F),         K(AT),
        K(YEN),       kKana,      K(DOUBLE_QUOTE), K(RETURN),
    });
    return line;
}

struct LockCase {
    const char* what;
    std::string bytes;
    bool lockBefore;
    Events expected;
};

// The lock is tapped only where the next character needs the other state, and once more at the end
// if it then differs from the state before. With the lock on, "A1ｱ" taps it off for A and on for
// ｱ, which leaves it as it was, so no closing tap follows; "ab" needs one.
TEST_F(KanaTyping, WholeTextsWithTheLock) {
    using namespace fmkey;
    // In the row with key escapes, the last two KANA taps have different causes: the escape itself
    // switches the lock on, and the closing tap puts it back off.
    const LockCase cases[] = {
        {"UTF-8 half-width line", "10 PRINT \"\uFF79\uFF9E\uFF70\uFF91 \uFF75\uFF70\uFF8A\uFF9E\uFF70\"\r\n",
         false, GameOverLine()},
        {"Shift-JIS half-width line", "10 PRINT \"\xB9\xDE\xB0\xD1 \xB5\xB0\xCA\xDE\xB0\"\r\n", false,
         GameOverLine()},
        {"full-width katakana, ideographic space, hiragana", "ゲーム　おーばー", false,
         Concat({kKana, K(COLON), K(AT), K(YEN), K(RIGHT_SQUARE_BRACKET), K(MID_SPACE), K(K6), K(YEN), K(F),
                 K(AT), K(YEN), kKana})},
        {"the same in Shift-JIS", "\x83Q\x81[\x83\x80\x81\x40\x82\xA8\x81[\x82\xCE\x81[", false,
         Concat({kKana, K(COLON), K(AT), K(YEN), K(RIGHT_SQUARE_BRACKET), K(MID_SPACE), K(K6), K(YEN), K(F),
                 K(AT), K(YEN), kKana})},
        {"small kana, vu, marks", "ヴァッ、「ｰ」。・", false,
         Concat({kKana, K(K4), K(AT), K(K3, true), K(Z, true), K(COMMA, true), K(LEFT_SQUARE_BRACKET, true),
                 K(YEN), K(RIGHT_SQUARE_BRACKET, true), K(DOT, true), K(SLASH, true), kKana})},
        {"pad digits, spaces and RETURN keep the lock on", "ｱ 1+\r\nｲ", false,
         Concat({kKana, K(K3), K(MID_SPACE), K(NUM_1), K(NUM_PLUS), K(RETURN), K(E), kKana})},
        {"a letter after kana turns it off", "ｱa!", false, Concat({kKana, K(K3), kKana, K(A), K(K1, true)})},
        {"lock on before: off for letters, back on at the end", "A1ｱ", true,
         Concat({kKana, K(A, true), K(NUM_1), kKana, K(K3)})},
        {"lock on before, ASCII only: put back on", "ab", true, Concat({kKana, K(A), K(B), kKana})},
        {"lock on before, kana only: no tap", "ｱｲ", true, Concat({K(K3), K(E)})},
        {"yen signs and backslash are YEN with the lock off", "\u00A5\uFFE5\\ｰ", false,
         Concat({K(YEN), K(YEN), K(YEN), kKana, K(YEN), kKana})},
        {"full-width ASCII as ASCII", "\uFF30\uFF12\uFF01", false,
         Concat({K(P, true), K(NUM_2), K(K1, true)})},
        {"key escapes follow the lock rule, a KANA escape is a tap", "ｱ\\\\\\CLS\\\\\\A\\\\\\KANA", false,
         Concat({kKana, K(K3), K(CLS), kKana, K(A), kKana, kKana})},
        {"characters without a key are spaces", "漢a\U0001F600", false,
         Concat({K(MID_SPACE), K(A), K(MID_SPACE)})},
        {"bytes: ASCII typed, the rest skipped", "a\x80\xFFz", false, Concat({K(A), K(Z)})},
        {"voiced wa and wo as their kana and the voiced mark", "ヷヺ", false,
         Concat({kKana, K(K0), K(AT), K(K0, true), K(AT), kKana})},
        {"invisible characters are dropped, not spaces", "\u26AB\uFE0Ea\u200Bb\u200D\uFEFFc\U000E0100", false,
         Concat({K(MID_SPACE), K(A), K(B), K(C)})},
        {"direction controls, soft hyphen, word joiner and tags are dropped too",
         "\u202Aa\u202E\u2066b\u2069\u00ADc\u2060\U000E0041", false, Concat({K(A), K(B), K(C)})},
    };
    for (const LockCase& lc : cases) {
        SetLock(lc.lockBefore);
        c_.StartAutoTypeText(Bytes(lc.bytes), 0);
        // Read before typing begins, so the count has to foresee the lock taps: "ab" with the lock
        // on is four strokes of two events, 8 in all.
        const std::uint64_t total = c_.AutoTypeEventsTotal();
        EXPECT_EQ(Run(), lc.expected) << lc.what;
        EXPECT_EQ(total, lc.expected.size()) << lc.what << ": events foreseen at the start";
        EXPECT_EQ(c_.IsKanaLockOn(), lc.lockBefore) << lc.what;
    }
}

TEST_F(KanaTyping, StopInTheMiddlePutsTheLockBack) {
    c_.StartAutoTypeText(Bytes("ｱｲｳ"), 0);
    clock_->AdvanceMilliseconds(50);
    c_.Step();
    EXPECT_EQ(c_.AutoTypeEventsDone(), 4u);
    // Five strokes of two events: KANA, three kana and the closing KANA. The 4 events done are the
    // first tap and ｱ.
    EXPECT_EQ(c_.AutoTypeEventsTotal(), 10u);
    c_.StopAutoType();
    // Nothing was drained before the stop, so the list holds the strokes already typed, then the
    // one tap that restores the lock; ｲ and ｳ are never typed.
    EXPECT_EQ(c_.Drain(), Concat({kKana, K(fmkey::K3), kKana}));
    EXPECT_FALSE(c_.IsKanaLockOn());
    EXPECT_EQ(c_.AutoTypeEventsTotal(), 0u);
}

TEST_F(KanaTyping, ANewTextFirstPutsTheLockBackForTheOldOne) {
    c_.StartAutoTypeText(Bytes("ｱｲ"), 0);
    clock_->AdvanceMilliseconds(50);
    c_.Step();
    c_.StartAutoTypeText(Bytes("b"), 0);
    // The first text's events were not drained, so they lead the list. Its closing tap must come
    // before B, which would otherwise be typed with the kana lock on.
    EXPECT_EQ(Run(), Concat({kKana, K(fmkey::K3), kKana, K(fmkey::B)}));
}

TEST_F(KanaTyping, ConsoleNamesTheFirstCharacterWithoutAKey) {
    // Lines and columns count from 1, CR LF and a lone LF each end one line, and a column is a
    // character, not a byte: é is at column 2 although ｱ takes three bytes in UTF-8.
    const struct {
        std::string bytes;
        const char* line;
    } cases[] = {
        {"a\r\nb\n漢字\r\n\U0001F600",
         "3 characters have no FM77AV key and become spaces; the first is 漢 at line 3, column 1.\n"
         "  3:1 U+6F22 漢\n  3:2 U+5B57 字\n  4:1 U+1F600 \U0001F600\n"},
        {"ｱ\u00E9",
         "1 character has no FM77AV key and becomes a space; the first is \xC3\xA9 at line 1, column 2.\n"},
        // Shift-JIS kanji are named by their Unicode form.
        {"\xB1\r\n\x8A\xBF",
         "1 character has no FM77AV key and becomes a space; the first is 漢 at line 2, column 1.\n"},
        {"a\x80", "The text is neither UTF-8 nor Shift-JIS; typing it byte by byte"},
    };
    for (const auto& tc : cases) {
        // Capturing starts before the text does, because the message is printed by
        // StartAutoTypeText itself and no step is run here.
        CapturedStdout captured;
        c_.StartAutoTypeText(Bytes(tc.bytes), 0);
        const std::string out = captured.Take();
        EXPECT_NE(out.find(tc.line), std::string::npos) << out;
        c_.StopAutoType();
    }
    CapturedStdout captured;
    c_.StartAutoTypeText(Bytes("ｱ漢\r\n"), 0);
    Run();
    const std::string out = captured.Take();
    // Both searches give the same position unless the phrase occurs twice; its wording fits the
    // singular and the plural message.
    EXPECT_EQ(out.find("no FM77AV key and"), out.rfind("no FM77AV key and")) << "named once, at the start";
}

struct LiveCase {
    const char* what;
    std::vector<std::int32_t> units;
    Events expected;
};

// Characters arrive as UTF-16 units, one call each, so a surrogate pair comes as two halves.
// Unlike an auto-typed text, live typing has no end at which to restore the lock: it stays as the
// last character needed it, and a kanji types nothing instead of a space.
TEST_F(KanaTyping, LiveTranslationTypesKanaUnitsWithTheLock) {
    using namespace fmkey;
    const LiveCase cases[] = {
        {"half-width voiced kana, then a letter",
         {0xFF76, 0xFF9E, 'a'},
         Concat({kKana, K(T), K(AT), kKana, K(A)})},
        {"hiragana from an input method",
         {0x304B, 0x3093, 0x3000, '1'},
         Concat({kKana, K(T), K(Y), K(MID_SPACE), K(NUM_1)})},
        {"kanji and surrogate halves type nothing", {0x6F22, 0xD83D, 0xDE00}, {}},
        {"full-width letter, yen sign", {0xFF41, 0x00A5}, Concat({K(A), K(YEN)})},
        {"voiced wa, a variation selector", {0x30F7, 0xFE0E}, Concat({kKana, K(K0), K(AT)})},
    };
    for (const LiveCase& lc : cases) {
        // A case may leave the lock on, as the variation selector case does after its kana, and
        // the expected events assume that it starts off.
        SetLock(false);
        for (std::int32_t unit : lc.units) c_.ProcessTypedCharacter(unit);
        EXPECT_EQ(c_.Drain(), lc.expected) << lc.what;
    }
}

TEST_F(KanaTyping, TheKanaButtonTogglesTheBeliefAndRealignDoesNot) {
    c_.TapKey(fmkey::KANA, false, false, false);
    EXPECT_TRUE(c_.IsKanaLockOn());
    c_.ProcessTypedCharacter(0xFF71);  // ｱ: the lock is already on
    EXPECT_EQ(c_.Drain(), Concat({kKana, K(fmkey::K3)}));
    // Realigning sends a KANA tap that the program does not count, so the FM77AV's lock changes
    // while the kept state stays on.
    c_.RealignKanaLock();
    EXPECT_EQ(c_.Drain(), kKana);
    EXPECT_TRUE(c_.IsKanaLockOn());
    // A tap that never went out does not count after a reset.
    c_.TapKey(fmkey::KANA, false, false, false);
    // The queued tap had switched the kept state to off; the reset discards it unsent, so the
    // state returns to on.
    c_.ResetController();
    EXPECT_TRUE(c_.IsKanaLockOn());
}

TEST_F(KanaTyping, RkanaLeavesTheLockToTheUser) {
    c_.SetInputMode(kModeRkana);
    c_.TapKey(fmkey::KANA, false, false, false);
    c_.Drain();
    // With the lock on, '?' is typed without a KANA tap before it, and the two kana units type
    // nothing in this mode.
    for (std::int32_t unit : {std::int32_t{'?'}, 0x30AB, 0xFF76}) c_.ProcessTypedCharacter(unit);
    EXPECT_EQ(c_.Drain(), K(fmkey::SLASH, true));
}

}  // namespace
}  // namespace ombrix
