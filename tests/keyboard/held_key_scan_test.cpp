/*
 * Feeds HeldKeyScan with sets of held target keys and checks which presses and releases it queues.
 * Follow compares the new set with what the scan knows from before, and Remember stores a set for
 * the next comparison. HoldBreak presses BREAK apart from those sets.
 */
#include "keyboard/held_key_scan.h"

#include <gtest/gtest.h>

#include <vector>

#include "controller_test_support.h"

namespace ombrix {
namespace {

using testing::Down;
using testing::Up;
using Events = std::vector<KeyEvent>;

HeldKeyScan::KeyStates Holding(std::initializer_list<Fm77avKey> keys) {
    // The braces start each key as not held.
    HeldKeyScan::KeyStates states{};
    for (Fm77avKey key : keys) states[key] = true;
    return states;
}

Events Queued(const KeyEventQueue& queue) {
    return {queue.Events().begin(), queue.Events().end()};
}

// Releases and new presses go out in key order (A comes before S).
TEST(HeldKeyScan, FollowReleasesAndPressesInKeyOrder) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    HeldKeyScan scan;
    scan.Follow(queue, Holding({fmkey::S}), false, true);
    scan.Remember(Holding({fmkey::S}));
    // One pass handles both changes, so the press of A precedes the release of S.
    scan.Follow(queue, Holding({fmkey::A}), false, true);
    EXPECT_EQ(Queued(queue), (Events{Down(fmkey::S), Down(fmkey::A), Up(fmkey::S)}));
}

// Without new presses only what this scan pressed goes up, once.
TEST(HeldKeyScan, LetGoReleasesOnlyItsOwnPressesOnce) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    HeldKeyScan scan;
    scan.Follow(queue, Holding({fmkey::A}), false, true);
    // B is remembered as held but was never pressed by this scan, so no release of B may follow.
    scan.Remember(Holding({fmkey::A, fmkey::B}));
    queue.Clear();
    scan.Follow(queue, Holding({fmkey::C}), false, false);
    scan.Follow(queue, Holding({}), false, false);
    EXPECT_EQ(Queued(queue), (Events{Up(fmkey::A)}));
}

TEST(HeldKeyScan, BreakIsHeldWhileEscIs) {
    ScopedManualClock clock;
    KeyEventQueue queue;
    HeldKeyScan scan;
    scan.HoldBreak(queue);
    scan.HoldBreak(queue);
    EXPECT_TRUE(scan.HoldsAny());
    // The third argument keeps BREAK down although the key set is empty; the next call drops it.
    scan.Follow(queue, Holding({}), true, false);
    scan.Follow(queue, Holding({}), false, false);
    EXPECT_FALSE(scan.HoldsAny());
    EXPECT_EQ(Queued(queue), (Events{Down(fmkey::BREAK), Up(fmkey::BREAK)}));
}

}  // namespace
}  // namespace ombrix
