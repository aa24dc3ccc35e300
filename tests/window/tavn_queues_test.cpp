/*
 * Checks the input queues on their own, with no window: what is pushed as keys, characters, wheel
 * turns, mouse records, key codes or dropped files must come out in order through the matching Pop
 * call. Wheel turns share the key queue, while mouse moves may merge into the record before them.
 * The queues are bounded and refuse new entries when full, so the oldest input survives. Each test
 * builds its own TavnInputQueues, so no state passes between tests.
 */
#include "window/tavn_queues.h"

#include <gtest/gtest.h>

#include "window/host_key.h"
#include "window/tavn.h"

namespace {

using ombrix::hostkey::WHEELDOWN;
using ombrix::hostkey::WHEELUP;

TavnMouseRecord Move(int x, int y, unsigned bits = 0) {
    return TavnMakeMouseRecord(TavnMouseMove, bits, x, y);
}

TEST(TavnQueues, KeysAndCharsComeOutInOrderAndEmptyReadsZero) {
    TavnInputQueues q;
    EXPECT_EQ(q.PopKey(), 0);
    EXPECT_EQ(q.PopChar(), 0);
    q.PushKey(12);
    // Zero is PopKey's answer for an empty queue, so a queued 0 would stop a reader while keys
    // still waited behind it.
    q.PushKey(0);  // no key: not queued
    q.PushKey(13);
    q.PushChar('a');
    // This character does not fit in a byte, so the queue has to carry whole character codes.
    q.PushChar(0x3042);
    EXPECT_EQ(q.KeyCount(), 2u);
    EXPECT_EQ(q.PopKey(), 12);
    EXPECT_EQ(q.PopKey(), 13);
    EXPECT_EQ(q.PopKey(), 0);
    EXPECT_EQ(q.PopChar(), 'a');
    EXPECT_EQ(q.PopChar(), 0x3042);
    EXPECT_EQ(q.PopChar(), 0);
}

TEST(TavnQueues, EachKeyKeepsTheModifiersOfItsOwnEvent) {
    TavnInputQueues q;
    q.PushKey(38, kTavnKeyShift);
    q.PushKey(12);
    q.PushWheel(120);
    q.PushKey(13, kTavnKeyCtrl);
    // The final row pops an empty queue: the modifiers must fall back to 0 and not keep the Ctrl
    // of the key before.
    const int want[][2] = {{38, kTavnKeyShift}, {12, 0}, {WHEELUP, 0}, {13, kTavnKeyCtrl}, {0, 0}};
    for (const auto& w : want) {
        EXPECT_EQ(q.PopKey(), w[0]);
        // LastKeyModifiers speaks of the latest PopKey, so it is read before the next one.
        EXPECT_EQ(q.LastKeyModifiers(), w[1]) << w[0];
    }
}

// Learn mode's record: only while asked for, keys without a host key too,
// and nothing of it left once it ends.
TEST(TavnQueues, KeyCodesAreKeptOnlyWhileRecording) {
    TavnInputQueues q;
    q.PushKeyCodes({12, 0x41, 0x1E});
    TavnKeyCodes codes;
    EXPECT_FALSE(q.PopKeyCodes(&codes));
    q.RecordKeyCodes(true);
    // A host key of 0 is kept here, unlike in PushKey, because the other two codes still identify
    // the key.
    q.PushKeyCodes({0, 0xE2, 0x73});
    q.PushKeyCodes({12, 0x41, 0x1E});
    ASSERT_TRUE(q.PopKeyCodes(&codes));
    EXPECT_EQ(codes.hostKey, 0);
    EXPECT_EQ(codes.virtualKey, 0xE2);
    EXPECT_EQ(codes.scanCode, 0x73);
    // The second record is still unread at this point; ending the recording discards it.
    q.RecordKeyCodes(false);
    EXPECT_FALSE(q.PopKeyCodes(&codes));
    q.PushKeyCodes({12, 0x41, 0x1E});
    EXPECT_FALSE(q.PopKeyCodes(&codes));
}

TEST(TavnQueues, FullQueuesDropNewEntriesAndKeepTheFirst256InOrder) {
    TavnInputQueues q;
    for (int i = 0; i < 300; ++i) {
        // The values stay within 1 to 110, because a 0 would not be queued and would upset the
        // count.
        q.PushKey(1 + i % 110);
        q.PushChar(1000 + i);
        // Alternating presses and releases cannot merge as moves would, and x carries the index
        // that shows the order.
        q.PushMouse(TavnMakeMouseRecord(i % 2 ? TavnMouseLeftUp : TavnMouseLeftDown, 0, i, 0));
    }
    // Two wheel steps aimed at the full key queue are dropped as well, so its count stays at 256.
    q.PushWheel(240);
    EXPECT_EQ(q.KeyCount(), 256u);
    EXPECT_EQ(q.CharCount(), 256u);
    EXPECT_EQ(q.MouseCount(), 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(q.PopKey(), 1 + i % 110);
        EXPECT_EQ(q.PopChar(), 1000 + i);
        TavnMouseRecord r;
        ASSERT_TRUE(q.PopMouse(&r));
        EXPECT_EQ(r.x, i);
    }
    EXPECT_EQ(q.PopKey(), 0);
    // Room again after taking: the ring wraps without losing order.
    q.PushKey(5);
    q.PushKey(6);
    EXPECT_EQ(q.PopKey(), 5);
    EXPECT_EQ(q.PopKey(), 6);
}

TEST(TavnQueues, WheelStepsPerNotchRoundedUp) {
    struct Case {
        int delta;
        int steps;
    };
    // The size of the delta is divided by 120 and rounded up, whatever its sign: 121 gives 2, and
    // 32767 / 120 = 273.06 gives 274.
    const Case cases[] = {{0, 0},  {1, 1},    {120, 1},  {121, 2},      {240, 2},    {241, 3},
                          {-1, 1}, {-120, 1}, {-121, 2}, {-32768, 274}, {32767, 274}};
    for (const Case& c : cases) EXPECT_EQ(TavnWheelSteps(c.delta), c.steps) << c.delta;

    TavnInputQueues q;
    q.PushWheel(240);
    q.PushWheel(-1);
    q.PushWheel(0);
    // 240 gave two steps up, -1 a single step down, and 0 nothing.
    EXPECT_EQ(q.PopKey(), WHEELUP);
    EXPECT_EQ(q.PopKey(), WHEELUP);
    EXPECT_EQ(q.PopKey(), WHEELDOWN);
    EXPECT_EQ(q.PopKey(), 0);
}

TEST(TavnQueues, MovesWithUnchangedStatesCoalesceIntoTheLastPosition) {
    TavnInputQueues q;
    // Each move overwrites the one waiting, so ten leave a single record at (9, 18).
    for (int i = 0; i < 10; ++i) q.PushMouse(Move(i, 2 * i));
    ASSERT_EQ(q.MouseCount(), 1u);

    q.PushMouse(TavnMakeMouseRecord(TavnMouseLeftDown, kTavnMouseBitLeft, 9, 18));
    q.PushMouse(Move(20, 20, kTavnMouseBitLeft));                         // after a press: new event
    q.PushMouse(Move(21, 22, kTavnMouseBitLeft));                         // coalesces
    q.PushMouse(Move(22, 22, kTavnMouseBitLeft | kTavnMouseBitShift));    // shift changed: new
    q.PushMouse(Move(23, 22, kTavnMouseBitLeft | kTavnMouseBitControl));  // control changed: new
    ASSERT_EQ(q.MouseCount(), 5u);

    TavnMouseRecord r;
    ASSERT_TRUE(q.PopMouse(&r));
    EXPECT_EQ(r.kind, TavnMouseMove);
    EXPECT_EQ(r.x, 9);
    EXPECT_EQ(r.y, 18);
    ASSERT_TRUE(q.PopMouse(&r));
    EXPECT_EQ(r.kind, TavnMouseLeftDown);
    ASSERT_TRUE(q.PopMouse(&r));
    EXPECT_EQ(r.kind, TavnMouseMove);
    EXPECT_EQ(r.x, 21);
    EXPECT_EQ(r.y, 22);
    EXPECT_EQ(r.left, 1);
    ASSERT_TRUE(q.PopMouse(&r));
    EXPECT_EQ(r.shift, 1);
    ASSERT_TRUE(q.PopMouse(&r));
    EXPECT_EQ(r.control, 1);
    // Only the control bit was set in that move; the shift of the record before must not leak into
    // it.
    EXPECT_EQ(r.shift, 0);
    EXPECT_FALSE(q.PopMouse(&r));
}

TEST(TavnQueues, MoveAfterTakenMoveIsANewEvent) {
    TavnInputQueues q;
    q.PushMouse(Move(1, 1));
    TavnMouseRecord r;
    ASSERT_TRUE(q.PopMouse(&r));
    // The first move has left the queue, so there is nothing to merge into; writing to the taken
    // record would lose this position.
    q.PushMouse(Move(2, 2));
    ASSERT_TRUE(q.PopMouse(&r));
    EXPECT_EQ(r.x, 2);
}

TEST(TavnQueues, RecordFlagsFromKeyStateBits) {
    // The low five bits are all set, one for each of the five flags checked.
    const TavnMouseRecord r = TavnMakeMouseRecord(TavnMouseRightDown, 0x001F, 639, 479);
    EXPECT_EQ(r.kind, TavnMouseRightDown);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.middle, 1);
    EXPECT_EQ(r.right, 1);
    EXPECT_EQ(r.shift, 1);
    EXPECT_EQ(r.control, 1);
    EXPECT_EQ(r.x, 639);
    EXPECT_EQ(r.y, 479);
    // The flags follow the bits and not the kind: a middle release whose bit is still set reads as
    // middle held.
    const TavnMouseRecord m = TavnMakeMouseRecord(TavnMouseMiddleUp, kTavnMouseBitMiddle, 0, 0);
    EXPECT_EQ(m.left + m.right + m.shift + m.control, 0);
    EXPECT_EQ(m.middle, 1);
}

TEST(TavnQueues, DropsKeepTheirFilesTogetherAndAreBounded) {
    TavnInputQueues q;
    q.PushDrop({});  // nothing dropped: nothing queued
    q.PushDrop({"/a b/one.txt", "/two.txt"});
    // With the pair above, kMaxDrops + 5 drops are offered, so the last five are refused.
    for (std::size_t i = 1; i < TavnInputQueues::kMaxDrops + 5; ++i)
        q.PushDrop({"/more" + std::to_string(i)});
    std::vector<std::string> got;
    ASSERT_TRUE(q.PopDrop(&got));
    EXPECT_EQ(got, (std::vector<std::string>{"/a b/one.txt", "/two.txt"}));
    std::size_t rest = 0;
    while (q.PopDrop(&got)) ++rest;
    // One drop was already taken above, hence one less than the limit.
    EXPECT_EQ(rest, TavnInputQueues::kMaxDrops - 1);
    q.PushDrop({"/x"});
    q.Clear();
    EXPECT_FALSE(q.PopDrop(&got));
}

}  // namespace
