/*
 * Drives a TestController as a window would, with typed characters, key-down messages and a table
 * of held host keys, and checks the target key events that reach its queue. Characters and key
 * downs queue strokes at once, while held keys count when ProcessHeldKeys compares them with the
 * scan before. The input mode decides which of these paths acts, and pause stops new input on all
 * three. Drain returns the queued events and empties the queue, so each check sees what came after
 * the last one.
 */
#include <gtest/gtest.h>

#include "controller_test_support.h"

namespace ombrix {
namespace {

using testing::Concat;
using testing::Down;
using testing::StrokeEvents;
using testing::TestController;
using testing::Up;
using Events = std::vector<KeyEvent>;

class HostInput : public ::testing::Test {
protected:
    // Declared before the controller, so the manual clock is in place when the controller is built
    // and outlives it.
    ScopedManualClock clock_;
    TestController c_;
};

TEST_F(HostInput, TranslationTypesLettersWithShiftAsNeeded) {
    c_.ProcessTypedCharacter('a');
    EXPECT_EQ(c_.Drain(), StrokeEvents(fmkey::A));
    c_.ProcessTypedCharacter('A');
    EXPECT_EQ(c_.Drain(), StrokeEvents(fmkey::A, true));
    c_.ProcessTypedCharacter('!');
    EXPECT_EQ(c_.Drain(), StrokeEvents(fmkey::K1, true));
}

TEST_F(HostInput, EnterIsSentOnceThroughTheKeyDownPath) {
    // One press of Enter can arrive as a character and as a key down. If both queued a stroke,
    // RETURN would be typed twice.
    c_.ProcessTypedCharacter('\r');
    c_.ProcessKeyDown(hostkey::ENTER, false, false, false);
    c_.ProcessHeldKeys();
    EXPECT_EQ(c_.Drain(), StrokeEvents(fmkey::RETURN));
}

TEST_F(HostInput, KeyDownTableWithModifiersAndUnlistedKeys) {
    // The first flag is shift and the second ctrl. The modifier goes down before the key and up
    // after it.
    c_.ProcessKeyDown(hostkey::F10, true, false, false);
    c_.ProcessKeyDown(hostkey::HOME, false, true, false);
    c_.ProcessKeyDown(hostkey::A, false, false, false);  // not a function or editing key
    c_.ProcessKeyDown(hostkey::NONE, false, false, false);
    EXPECT_EQ(c_.Drain(), Concat({StrokeEvents(fmkey::PF10, true),
                                  {Down(fmkey::CTRL), Down(fmkey::HOME), Up(fmkey::HOME), Up(fmkey::CTRL)}}));
}

TEST_F(HostInput, CharacterCodesWithoutAKeyAreIgnored) {
    // 0x161 would type 'a' (0x61) if cut to its low byte.
    for (std::int32_t code : {0x161, 0x6F22, 0x110000, -1}) c_.ProcessTypedCharacter(code);
    c_.SetInputMode(kModeRkana);
    // Cut to its low byte, 0x16B would be 'k' (0x6B), which queues nothing but stays pending;
    // hence the check of the pending letters below.
    for (std::int32_t code : {0x161, 0x16B}) c_.ProcessTypedCharacter(code);
    EXPECT_TRUE(c_.Queued().empty());
    EXPECT_EQ(c_.GetPendingRomaji(), "");
}

struct RomajiCase {
    const char* typed;
    Events expected;
    const char* pending;
};

TEST_F(HostInput, RkanaBuildsSyllables) {
    // Letters gather until they form a syllable. In "kka" the second k queues shift-Z and one k
    // stays, which the a then completes to T. In "nk" the k shows that the n stands alone, so Y
    // goes out and k waits.
    const RomajiCase cases[] = {
        {"ka", StrokeEvents(fmkey::T), ""},
        {"KA", StrokeEvents(fmkey::T), ""},
        {"kka", Concat({StrokeEvents(fmkey::Z, true), StrokeEvents(fmkey::T)}), ""},
        {"kya", Concat({StrokeEvents(fmkey::G), StrokeEvents(fmkey::K7, true)}), ""},
        {"xqz", {}, ""},
        {"k", {}, "k"},
        {"nk", StrokeEvents(fmkey::Y), "k"},
        {"k1", Concat({StrokeEvents(fmkey::NUM_1)}), "k"},  // other characters as in TRANSLATION
    };
    for (const RomajiCase& rc : cases) {
        // A new controller for each case, so that letters left pending by one cannot join the
        // next.
        TestController c;
        c.SetInputMode(kModeRkana);
        for (const char* p = rc.typed; *p; ++p) c.ProcessTypedCharacter(*p);
        EXPECT_EQ(c.Drain(), rc.expected) << rc.typed;
        EXPECT_EQ(c.GetPendingRomaji(), rc.pending) << rc.typed;
    }
}

TEST_F(HostInput, RkanaBackspaceEditsThePendingLettersFirst) {
    c_.SetInputMode(kModeRkana);
    c_.ProcessTypedCharacter('k');
    c_.ProcessKeyDown(hostkey::BS, false, false, false);
    EXPECT_EQ(c_.GetPendingRomaji(), "");
    EXPECT_TRUE(c_.Queued().empty());
    // With no letters pending, the same key now goes on to the target as BACKSPACE.
    c_.ProcessKeyDown(hostkey::BS, false, false, false);
    EXPECT_EQ(c_.Drain(), StrokeEvents(fmkey::BACKSPACE));
    c_.ProcessTypedCharacter('s');
    c_.ProcessTypedCharacter('h');
    // Takes the h off "sh", so the a that follows completes "sa".
    c_.ProcessKeyDown(hostkey::BS, false, false, false);
    c_.ProcessTypedCharacter('a');
    EXPECT_EQ(c_.Drain(), StrokeEvents(fmkey::X));  // "sa"
}

TEST_F(HostInput, DirectMirrorsHeldKeysOncePerChange) {
    c_.SetInputMode(kModeDirect);
    c_.ProcessTypedCharacter('a');  // ignored in DIRECT
    c_.ProcessKeyDown(hostkey::F1, false, false, false);
    c_.Hold(hostkey::A);
    // The first scan queues A down. The next two find the same state and add nothing.
    c_.ProcessHeldKeys();
    c_.ProcessHeldKeys();
    c_.ProcessHeldKeys();
    c_.Let(hostkey::A);
    c_.ProcessHeldKeys();
    EXPECT_EQ(c_.Drain(), (Events{Down(fmkey::A), Up(fmkey::A)}));
}

TEST_F(HostInput, DirectFollowsTheKeyMapIncludingSharedTargets) {
    c_.SetInputMode(kModeDirect);
    c_.Hold(hostkey::ESC);     // BREAK
    c_.Hold(hostkey::TILDA);   // the FM77AV ESC
    c_.Hold(hostkey::F11);     // LEFT_SPACE, also reached by HENKAN
    c_.Hold(hostkey::PAGEUP);  // unmapped
    c_.ProcessHeldKeys();
    // F11 and HENKAN swap between two scans. The comparison is made on target keys, and LEFT_SPACE
    // is held in both, so neither a release nor a second press goes out.
    c_.Hold(hostkey::HENKAN);
    c_.Let(hostkey::F11);
    c_.ProcessHeldKeys();  // LEFT_SPACE stays down: nothing new
    EXPECT_EQ(c_.Drain(), (Events{Down(fmkey::BREAK), Down(fmkey::ESC), Down(fmkey::LEFT_SPACE)}));
}

TEST_F(HostInput, TranslationPassesEscOnAsBreak) {
    c_.Hold(hostkey::ESC);
    c_.ProcessHeldKeys();
    c_.ProcessHeldKeys();
    EXPECT_EQ(c_.Drain(), (Events{Down(fmkey::BREAK)}));
    // The key-down event has left the queue, but the queue still lists BREAK as held until its
    // release is taken.
    EXPECT_EQ(c_.Queue().HeldKeys(), (std::vector<Fm77avKey>{fmkey::BREAK}));
    c_.Let(hostkey::ESC);
    c_.ProcessHeldKeys();
    EXPECT_EQ(c_.Drain(), (Events{Up(fmkey::BREAK)}));
}

TEST_F(HostInput, DiagonalScanPicksOnePadKeyInRuleOrder) {
    struct Case {
        std::vector<HostKey> arrows;
        Fm77avKey pad;
    };
    // Pairs that form a diagonal are tried before single arrows, left with up first: left, up and
    // right together give NUM_7, not NUM_9. Opposite arrows form no diagonal, so the single rules
    // decide, with left before right and up before down.
    const Case cases[] = {
        {{hostkey::LEFT, hostkey::UP}, fmkey::NUM_7},
        {{hostkey::RIGHT, hostkey::UP}, fmkey::NUM_9},
        {{hostkey::LEFT, hostkey::DOWN}, fmkey::NUM_1},
        {{hostkey::RIGHT, hostkey::DOWN}, fmkey::NUM_3},
        {{hostkey::LEFT, hostkey::RIGHT}, fmkey::NUM_4},
        {{hostkey::UP, hostkey::DOWN}, fmkey::NUM_8},
        {{hostkey::RIGHT}, fmkey::NUM_6},
        {{hostkey::DOWN}, fmkey::NUM_2},
        {{hostkey::LEFT, hostkey::UP, hostkey::RIGHT}, fmkey::NUM_7},
    };
    for (const Case& tc : cases) {
        TestController c;
        c.SetInputMode(kModeDirect);
        c.SetArrowDiagonals(true);
        // With the arrows out of the map, the pad key can come from the diagonal scan alone.
        c.KeyMap().ClearArrows();
        for (HostKey k : tc.arrows) c.Hold(k);
        c.ProcessHeldKeys();
        EXPECT_EQ(c.Drain(), (Events{Down(tc.pad)})) << tc.pad;
    }
}

TEST_F(HostInput, DiagonalChangeIsQueuedInAscendingKeyOrder) {
    c_.SetInputMode(kModeDirect);
    c_.SetArrowDiagonals(true);
    c_.KeyMap().ClearArrows();
    c_.Hold(hostkey::LEFT);
    c_.Hold(hostkey::UP);
    c_.ProcessHeldKeys();
    // The direction goes from NUM_7 to NUM_4 in one scan. The lower code is queued first, so NUM_4
    // goes down before NUM_7 goes up.
    c_.Let(hostkey::UP);
    c_.ProcessHeldKeys();
    EXPECT_EQ(c_.Drain(), (Events{Down(fmkey::NUM_7), Down(fmkey::NUM_4), Up(fmkey::NUM_7)}));
}

TEST_F(HostInput, DiagonalScanOverridesTheMapButLeavesNumFive) {
    c_.SetInputMode(kModeDirect);
    c_.SetArrowDiagonals(true);  // map still sends the arrows to the cursor keys
    c_.Hold(hostkey::UP);
    // UP and TEN8 both lead to NUM_8, which must go down once. TEN5 is no direction, so it still
    // goes through the map.
    c_.Hold(hostkey::TEN8);
    c_.Hold(hostkey::TEN5);
    c_.ProcessHeldKeys();
    EXPECT_EQ(c_.Drain(), (Events{Down(fmkey::NUM_5), Down(fmkey::NUM_8)}));
}

TEST_F(HostInput, AutoStopTapsNumFiveWhenTheLastPadDirectionIsLet) {
    // In this mode the scan sends no pad keys itself, so the NUM_5 stroke stands alone in the
    // queue.
    c_.SetInputMode(kModeNone);  // acts in every mode
    c_.SetAutoStop(true);
    c_.Hold(hostkey::TEN4);
    c_.Hold(hostkey::TEN8);
    c_.ProcessHeldKeys();
    // TEN8 is still held, so a direction remains and no tap is due yet.
    c_.Let(hostkey::TEN4);
    c_.ProcessHeldKeys();
    EXPECT_TRUE(c_.Queued().empty());
    c_.Let(hostkey::TEN8);
    c_.ProcessHeldKeys();
    // By now the scan before saw no direction held either, so the tap is not repeated.
    c_.ProcessHeldKeys();
    EXPECT_EQ(c_.Drain(), StrokeEvents(fmkey::NUM_5));
}

TEST_F(HostInput, AutoStopWithDiagonalsInDirectMode) {
    c_.SetInputMode(kModeDirect);
    c_.SetAutoStop(true);
    c_.SetArrowDiagonals(true);
    c_.KeyMap().ClearArrows();
    c_.Hold(hostkey::RIGHT);
    c_.ProcessHeldKeys();
    // The scan must queue the release of NUM_6 before the NUM_5 stroke, or the stop would come
    // while the direction is still down.
    c_.Let(hostkey::RIGHT);
    c_.ProcessHeldKeys();
    EXPECT_EQ(c_.Drain(), Concat({{Down(fmkey::NUM_6), Up(fmkey::NUM_6)}, StrokeEvents(fmkey::NUM_5)}));
}

TEST_F(HostInput, AutoFireRestrokesHeldKeysWhenTheQueueIsEmpty) {
    c_.SetAutoFire(true);
    c_.Hold(hostkey::Z);
    c_.Hold(hostkey::SPACE);
    // Auto-fire works from the states of the scan before, so it starts one scan after the key goes
    // down and ends one scan after it is let.
    c_.ProcessHeldKeys();  // previous states were all off
    EXPECT_TRUE(c_.Queued().empty());
    c_.ProcessHeldKeys();
    c_.ProcessHeldKeys();  // queue still busy: no second round
    EXPECT_EQ(c_.Drain(), Concat({StrokeEvents(fmkey::Z), StrokeEvents(fmkey::MID_SPACE)}));
    c_.ProcessHeldKeys();
    EXPECT_EQ(c_.Drain(), Concat({StrokeEvents(fmkey::Z), StrokeEvents(fmkey::MID_SPACE)}));
    c_.Let(hostkey::Z);
    c_.Let(hostkey::SPACE);
    c_.ProcessHeldKeys();  // the last scan still saw them held
    // Discards what that last round queued, so that the next scan starts from an empty queue.
    c_.Drain();
    c_.ProcessHeldKeys();
    EXPECT_TRUE(c_.Queued().empty());
}

TEST_F(HostInput, PauseFreezesInputAndTheScan) {
    c_.SetInputMode(kModeDirect);
    c_.SetPaused(true);
    EXPECT_TRUE(c_.IsPaused());
    c_.Hold(hostkey::A);
    c_.ProcessHeldKeys();
    c_.ProcessTypedCharacter('a');
    c_.ProcessKeyDown(hostkey::F1, false, false, false);
    // Input given while paused is dropped, not kept for later: after the pause ends, A down is the
    // only event.
    c_.TapKey(fmkey::CAPS, false, false, false);
    c_.SendSecretMessage();
    EXPECT_TRUE(c_.Queued().empty());
    c_.SetPaused(false);
    c_.ProcessHeldKeys();  // previous states were frozen while paused: A is new
    // A is still held when the pause ends, so it counts as a new press.
    EXPECT_EQ(c_.Drain(), (Events{Down(fmkey::A)}));
}

// A key pressed for a held host key goes up with it, whatever happened while
// it was held; while held it stays down (and repeats) as before.
TEST_F(HostInput, NoKeyStrandedByAModeChangeOrPause) {
    // The ways in which the controller's state changes while a host key is down. After each, the
    // target key must stay down until the host key is let, and then go up exactly once.
    enum Change { kToTranslation, kToRkana, kToDirect, kToNone, kPause };
    const struct {
        const char* name;
        std::int32_t mode;
        std::vector<HostKey> hostKeys;
        Fm77avKey target;
        Change change;
    } rows[] = {
        {"DIRECT letter, TRANSLATION clicked", kModeDirect, {hostkey::A}, fmkey::A, kToTranslation},
        {"DIRECT space part, RKANA clicked", kModeDirect, {hostkey::F11}, fmkey::LEFT_SPACE, kToRkana},
        {"DIRECT letter, PAUSE ticked", kModeDirect, {hostkey::A}, fmkey::A, kPause},
        {"DIRECT diagonal, TRANSLATION clicked",
         kModeDirect,
         {hostkey::LEFT, hostkey::UP},
         fmkey::NUM_7,
         kToTranslation},
        {"DIRECT letter, failed connect (no mode)", kModeDirect, {hostkey::A}, fmkey::A, kToNone},
        {"TRANSLATION ESC, RKANA clicked", kModeTranslation, {hostkey::ESC}, fmkey::BREAK, kToRkana},
        {"TRANSLATION ESC, DIRECT clicked", kModeTranslation, {hostkey::ESC}, fmkey::BREAK, kToDirect},
        {"TRANSLATION ESC, PAUSE ticked", kModeTranslation, {hostkey::ESC}, fmkey::BREAK, kPause},
    };
    for (const auto& row : rows) {
        TestController c;
        c.SetInputMode(row.mode);
        // The row with NUM_7 is the diagonal one, and it alone needs the arrow settings.
        if (row.target == fmkey::NUM_7) {
            c.SetArrowDiagonals(true);
            c.KeyMap().ClearArrows();
        }
        for (HostKey k : row.hostKeys) c.Hold(k);
        c.ProcessHeldKeys();
        // Draining the press here lets the checks below see just what the change itself adds.
        EXPECT_EQ(c.Drain(), (Events{Down(row.target)})) << row.name;

        switch (row.change) {
            case kToTranslation:
                c.SetInputMode(kModeTranslation);
                break;
            case kToRkana:
                c.SetInputMode(kModeRkana);
                break;
            case kToDirect:
                c.SetInputMode(kModeDirect);
                break;
            case kToNone:
                c.SetInputMode(kModeNone);
                break;
            case kPause:
                c.SetPaused(true);
                break;
        }
        c.ProcessHeldKeys();
        // A second scan, because a fault in the remembered states could show up one turn after the
        // change.
        c.ProcessHeldKeys();
        EXPECT_TRUE(c.Queued().empty()) << row.name;  // still held: nothing new
        EXPECT_EQ(c.Queue().HeldKeys(), (std::vector<Fm77avKey>{row.target})) << row.name;

        for (HostKey k : row.hostKeys) c.Let(k);
        c.ProcessHeldKeys();  // one turn after the host key went up
        EXPECT_EQ(c.Drain(), (Events{Up(row.target)})) << row.name;
        EXPECT_TRUE(c.Queue().HeldKeys().empty()) << row.name;

        // Back where it started: no second release, nothing pressed.
        c.SetPaused(false);
        c.SetInputMode(row.mode);
        c.ProcessHeldKeys();
        c.ProcessHeldKeys();
        EXPECT_TRUE(c.Queued().empty()) << row.name;
    }
}

TEST_F(HostInput, ModeNoneIgnoresCharactersAndKeyDowns) {
    c_.SetInputMode(kModeNone);
    c_.ProcessTypedCharacter('a');
    c_.ProcessKeyDown(hostkey::ENTER, false, false, false);
    // The held-key scan is idle in this mode too, so A must not go down.
    c_.Hold(hostkey::A);
    c_.ProcessHeldKeys();
    EXPECT_TRUE(c_.Queued().empty());
}

TEST_F(HostInput, TapKeyAndSecretMessage) {
    c_.TapKey(fmkey::KANA, false, false, false);
    EXPECT_EQ(c_.Drain(), StrokeEvents(fmkey::KANA));
    c_.SendSecretMessage();
    // The chord is nested: keys go up in the reverse of the order in which they went down, so the
    // modifiers surround the A stroke.
    const Events chord = {Down(fmkey::CTRL),        Down(fmkey::GRAPH),    Down(fmkey::LEFT_SHIFT),
                          Down(fmkey::RIGHT_SHIFT), Down(fmkey::A),        Up(fmkey::A),
                          Up(fmkey::RIGHT_SHIFT),   Up(fmkey::LEFT_SHIFT), Up(fmkey::GRAPH),
                          Up(fmkey::CTRL)};
    // Sent before and after the chord, so CAPS and KANA are each stroked twice.
    const Events locks = Concat({StrokeEvents(fmkey::CAPS), StrokeEvents(fmkey::KANA)});
    EXPECT_EQ(c_.Drain(), Concat({locks, chord, locks}));
    // A modifier left down here would change whatever is typed next.
    EXPECT_TRUE(c_.Queue().HeldKeys().empty());
}

}  // namespace
}  // namespace ombrix
