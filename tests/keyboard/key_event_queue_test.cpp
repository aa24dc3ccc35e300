#include "keyboard/key_event_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "controller_test_support.h"

namespace ombrix {
namespace {

using testing::Down;
using testing::FakeLink;
using testing::Up;

std::vector<KeyEvent> EventsOf(const KeyEventQueue& queue) {
    return {queue.Events().begin(), queue.Events().end()};
}

TEST(KeyEventQueue, PressOfAHeldKeyQueuesNothingReleaseAlwaysQueues) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    queue.Clear();
    queue.Press(fmkey::A);
    queue.Press(fmkey::A);
    queue.Release(fmkey::Z);  // not held
    EXPECT_EQ(EventsOf(queue), (std::vector<KeyEvent>{Down(fmkey::A), Up(fmkey::Z)}));
    EXPECT_EQ(queue.HeldKeys(), (std::vector<Fm77avKey>{fmkey::A}));
    queue.Release(fmkey::A);
    EXPECT_TRUE(queue.HeldKeys().empty());
}

TEST(KeyEventQueue, KanaLockFollowsTheKanaPressesThatGoOut) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    FakeLink link;
    EXPECT_FALSE(queue.KanaLockOn());
    queue.Press(fmkey::KANA);
    EXPECT_TRUE(queue.KanaLockOn());
    queue.Press(fmkey::KANA);  // already held: no new press reaches the FM77AV
    queue.TransmitNext(link);
    clock->AdvanceMilliseconds(100);
    queue.TransmitNext(link);  // the held key's repeat
    EXPECT_TRUE(queue.KanaLockOn());
    queue.Release(fmkey::KANA);
    queue.Stroke(fmkey::KANA, false, false, false);
    EXPECT_FALSE(queue.KanaLockOn());
    // Cleared before they went out: the release and the second tap never count.
    queue.Clear();
    EXPECT_TRUE(queue.KanaLockOn());
}

TEST(KeyEventQueue, StrokeOrdersModifiersAroundTheKey) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    queue.Stroke(fmkey::Q, true, true, true);
    EXPECT_EQ(
        EventsOf(queue),
        (std::vector<KeyEvent>{Down(fmkey::LEFT_SHIFT), Down(fmkey::CTRL), Down(fmkey::GRAPH), Down(fmkey::Q),
                               Up(fmkey::Q), Up(fmkey::LEFT_SHIFT), Up(fmkey::CTRL), Up(fmkey::GRAPH)}));
    EXPECT_TRUE(queue.HeldKeys().empty());
}

TEST(KeyEventQueue, StrokeWithShiftAlreadyHeldReleasesItWithoutPressingIt) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    queue.Press(fmkey::LEFT_SHIFT);
    queue.Stroke(fmkey::A, true, false, false);
    EXPECT_EQ(EventsOf(queue), (std::vector<KeyEvent>{Down(fmkey::LEFT_SHIFT), Down(fmkey::A), Up(fmkey::A),
                                                      Up(fmkey::LEFT_SHIFT)}));
    EXPECT_TRUE(queue.HeldKeys().empty());
}

TEST(KeyEventQueue, ClearEmptiesEverythingAndRestartsTheSendTime) {
    ScopedManualClock clock(12345);
    KeyEventQueue queue;
    queue.Press(fmkey::A);
    queue.Clear();
    EXPECT_TRUE(queue.Events().empty());
    EXPECT_TRUE(queue.HeldKeys().empty());
    EXPECT_EQ(queue.LastSendTime(), 12345);
}

TEST(KeyEventQueue, PacingNeedsTenMsForEventsAndEighteenForRepeats) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    queue.Clear();
    const ClockTicks start = ClockNow();
    const auto at = [&](std::int64_t ms) { return start + ms * kTicksPerMillisecond; };
    EXPECT_FALSE(queue.IsDue(at(1000)));  // nothing queued or held

    queue.Press(fmkey::A);
    EXPECT_FALSE(queue.IsDue(at(9)));
    EXPECT_FALSE(queue.IsDue(at(10) - 1));  // 9.9999 ms truncate to 9
    EXPECT_TRUE(queue.IsDue(at(10)));

    FakeLink link;
    clock->Set(at(10));
    queue.TransmitNext(link);  // queue empty now, A held
    EXPECT_EQ(queue.LastSendTime(), at(10));
    EXPECT_FALSE(queue.IsDue(at(10 + 17)));
    EXPECT_TRUE(queue.IsDue(at(10 + 18)));
}

TEST(KeyEventQueue, PacingComparesElapsedTimeInSixtyFourBits) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    queue.Clear();
    queue.Press(fmkey::A);
    // 2^31 ms and 2^32 + 5 ms since the last hand-over: as 32-bit counts these
    // would read as negative and as 5 ms, and the queue would stall.
    const std::int64_t longIdle[] = {std::int64_t{1} << 31, (std::int64_t{1} << 32) + 5};
    for (std::int64_t ms : longIdle) {
        EXPECT_TRUE(queue.IsDue(queue.LastSendTime() + ms * kTicksPerMillisecond)) << ms;
    }
}

TEST(KeyEventQueue, WaitsWhileTheLinkCannotTakeACode) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    FakeLink link;
    queue.Stroke(fmkey::A, false, false, false);

    queue.TransmitNext(link);
    link.ready = false;
    clock->AdvanceMilliseconds(50);
    queue.TransmitNext(link);  // link busy: nothing taken, send time kept
    EXPECT_EQ(queue.Events().size(), 1u);
    EXPECT_EQ(queue.LastSendTime(), 0);
    EXPECT_EQ(queue.TargetHeldKeys(), (std::vector<Fm77avKey>{fmkey::A}));

    link.ready = true;
    queue.TransmitNext(link);
    EXPECT_TRUE(queue.Events().empty());
    EXPECT_EQ(queue.LastSendTime(), 50 * kTicksPerMillisecond);
    EXPECT_EQ(link.written,
              (std::vector<std::string>{PatternForEvent(Down(fmkey::A)), PatternForEvent(Up(fmkey::A))}));
    EXPECT_EQ(link.refused, 0);
    EXPECT_TRUE(queue.TargetHeldKeys().empty());
}

// Clear (a reconnection) drops what is queued, but the keys whose press
// reached the target get their releases first, oldest first, before new
// events; a release the link may have lost counts as not sent.
TEST(KeyEventQueue, KeysTheTargetHoldsAreReleasedFirstAfterClear) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    FakeLink link;
    auto handOver = [&] { queue.TransmitNext(link); };
    queue.Press(fmkey::LEFT_SHIFT);
    queue.Press(fmkey::A);
    queue.Release(fmkey::A);
    queue.Press(fmkey::B);
    for (int i = 0; i < 3; ++i) handOver();  // SHIFT down, A down, A up; B down still queued
    queue.Clear();
    EXPECT_FALSE(queue.IsDue(ClockNow()));
    clock->AdvanceMilliseconds(10);
    EXPECT_TRUE(queue.IsDue(ClockNow()));
    queue.Press(fmkey::C);
    for (int i = 0; i < 3; ++i) handOver();
    const std::vector<std::string> expected = {PatternForEvent(Down(fmkey::LEFT_SHIFT)),
                                               PatternForEvent(Down(fmkey::A)),
                                               PatternForEvent(Up(fmkey::A)),
                                               PatternForEvent(Up(fmkey::LEFT_SHIFT)),
                                               PatternForEvent(Down(fmkey::C)),
                                               PatternForEvent(Down(fmkey::C))};
    EXPECT_EQ(link.written, expected);  // C is then held: its repeat
    EXPECT_EQ(queue.TargetHeldKeys(), (std::vector<Fm77avKey>{fmkey::C}));

    queue.Release(fmkey::C);
    handOver();
    EXPECT_TRUE(queue.TargetHeldKeys().empty());
    queue.LinkEnded(link.CodesTaken(), true);  // the link failed with that release in flight
    EXPECT_EQ(queue.TargetHeldKeys(), (std::vector<Fm77avKey>{fmkey::C}));
    queue.Clear();
    EXPECT_TRUE(queue.OwesReleases());
}

std::vector<std::string> Patterns(const std::vector<KeyEvent>& events) {
    std::vector<std::string> patterns;
    for (const KeyEvent& e : events) patterns.push_back(PatternForEvent(e));
    return patterns;
}

// Hands the queue's events to a link that takes the first `taken` and holds
// the rest in flight, then ends that link's life.
void EndLinkAfter(KeyEventQueue& queue, std::size_t taken, bool lastMayBeLost = false) {
    FakeLink link;
    link.holds = true;
    while (!queue.Events().empty()) queue.TransmitNext(link);
    link.taken = std::min<std::uint64_t>(taken, link.written.size());
    queue.LinkEnded(link.CodesTaken(), lastMayBeLost);
}

// What the next link is handed: everything queued and owed, and `repeats`
// more hand-overs (the repeats of held keys).
std::vector<std::string> NextLinkGets(KeyEventQueue& queue, int repeats = 0) {
    FakeLink link;
    while (!queue.Events().empty() || queue.OwesReleases()) queue.TransmitNext(link);
    for (int i = 0; i < repeats; ++i) queue.TransmitNext(link);
    return link.written;
}

// A shifted stroke cut at every point by the end of a link: the next link
// gets the owed releases first, then the rest, re-pressing SHIFT where the
// key still needs it; the FM77AV types one shifted A in every case.
TEST(KeyEventQueue, WhatALinkDidNotTakeGoesOutOnTheNextWithTheModifiersItNeeds) {
    const KeyEvent s{1, fmkey::LEFT_SHIFT}, a{1, fmkey::A}, aUp{0, fmkey::A}, sUp{0, fmkey::LEFT_SHIFT};
    const std::vector<KeyEvent> next[] = {
        {s, a, aUp, sUp},       // nothing taken
        {sUp, s, a, aUp, sUp},  // SHIFT taken: released, then pressed again for A
        {sUp, aUp},             // both presses taken: A was typed, the releases are owed
        {sUp},                  // only SHIFT's release left
        {},                     // all taken
    };
    for (std::size_t taken = 0; taken < std::size(next); ++taken) {
        SCOPED_TRACE(taken);
        ScopedManualClock clock;
        KeyEventQueue queue;
        queue.Stroke(fmkey::A, true, false, false);
        EndLinkAfter(queue, taken);
        EndLinkAfter(queue, 0);  // a second end with nothing taken changes nothing
        EXPECT_EQ(NextLinkGets(queue), Patterns(next[taken]));
        EXPECT_TRUE(queue.TargetHeldKeys().empty());
    }
}

// A key held on through the end of a link stays held: no release is owed,
// its repeats go on. A lock key held on is released (its release is owed)
// and never pressed again (that would switch the lock); the lock follows the
// KANA press the device took.
TEST(KeyEventQueue, HeldKeysStayHeldLockKeysAreReleased) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    queue.Press(fmkey::KANA);
    queue.Press(fmkey::Z);
    EndLinkAfter(queue, 2);
    EXPECT_TRUE(queue.KanaLockOn());
    EXPECT_EQ(NextLinkGets(queue, 2), Patterns({Up(fmkey::KANA), Down(fmkey::Z), Down(fmkey::Z)}));
    EXPECT_TRUE(queue.KanaLockOn());
    // A KANA press the device never took goes out again, and only then counts.
    queue.Release(fmkey::KANA);
    queue.Release(fmkey::Z);
    queue.Stroke(fmkey::KANA, false, false, false);
    EndLinkAfter(queue, 2);
    EXPECT_FALSE(queue.KanaLockOn());  // once the queued KANA press is out
    EXPECT_EQ(NextLinkGets(queue), Patterns({Down(fmkey::KANA), Up(fmkey::KANA)}));
    EXPECT_FALSE(queue.KanaLockOn());
}

// The queue is bounded: a stroke that does not fit is refused whole, a
// release of a held key always fits, and each refusal is counted.
// What goes out is a prefix of what was typed: after the first refusal a
// press that would still fit is refused too, until the queue has drained.
TEST(KeyEventQueue, RefusesWholeStrokesBeyondItsLimitThenEverythingUntilItDrainedNeverAHeldKeysRelease) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    FakeLink link;
    queue.Press(fmkey::Z);
    while (queue.Events().size() + 3 <= KeyEventQueue::kMaxEvents)
        queue.Stroke(fmkey::A, false, false, false);
    EXPECT_EQ(queue.Refused(), 0u);
    EXPECT_FALSE(queue.Refusing());
    ASSERT_EQ(queue.Events().size(), KeyEventQueue::kMaxEvents - 1);
    queue.Stroke(fmkey::A, true, false, false);  // four events: refused
    EXPECT_TRUE(queue.Refusing());
    queue.Press(fmkey::B);  // would fit, but comes after a refused one
    queue.Stroke(fmkey::C, false, false, false);
    queue.Release(fmkey::C);  // not held: refused
    EXPECT_EQ(queue.Refused(), 4u);
    queue.Release(fmkey::Z);
    EXPECT_EQ(queue.Events().size(), KeyEventQueue::kMaxEvents);
    EXPECT_EQ(queue.Events().back(), Up(fmkey::Z));
    EXPECT_TRUE(queue.HeldKeys().empty());

    while (queue.Events().size() > KeyEventQueue::kRoomAgainEvents + 1) queue.TransmitNext(link);
    queue.Press(fmkey::B);
    EXPECT_TRUE(queue.Refusing());
    EXPECT_EQ(queue.Refused(), 5u);
    queue.TransmitNext(link);
    EXPECT_FALSE(queue.Refusing());
    queue.Press(fmkey::B);
    EXPECT_EQ(queue.Refused(), 5u);
    EXPECT_EQ(queue.Events().back(), Down(fmkey::B));
}

TEST(KeyEventQueue, RepeatsTheMostRecentlyPressedHeldKey) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    FakeLink link;
    queue.Press(fmkey::A);
    queue.Press(fmkey::Z);
    for (int i = 0; i < 4; ++i) queue.TransmitNext(link);
    const std::string a = PatternForEvent(Down(fmkey::A));
    const std::string z = PatternForEvent(Down(fmkey::Z));
    EXPECT_EQ(link.written, (std::vector<std::string>{a, z, z, z}));
    EXPECT_EQ(queue.HeldKeys(), (std::vector<Fm77avKey>{fmkey::A, fmkey::Z}));
}

TEST(KeyEventQueue, KeyZeroIsDroppedWithoutAdvancingTheSendTimeKeyWithoutPatternAdvancesIt) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    FakeLink link;
    queue.Clear();
    queue.Release(fmkey::NONE);
    clock->AdvanceMilliseconds(20);
    queue.TransmitNext(link);
    EXPECT_TRUE(queue.Events().empty());
    EXPECT_EQ(queue.LastSendTime(), 0);

    queue.Release(150);  // outside the key table: consumed, nothing sent
    queue.TransmitNext(link);
    EXPECT_TRUE(queue.Events().empty());
    EXPECT_EQ(queue.LastSendTime(), 20 * kTicksPerMillisecond);
    EXPECT_TRUE(link.written.empty());
    EXPECT_TRUE(queue.TargetHeldKeys().empty());
}

}  // namespace
}  // namespace ombrix
