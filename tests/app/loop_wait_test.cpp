// The main loop's wait over several handles, against a stand-in for the
// window's wait that holds it to TavnWaitForHandles' contract.
#include "app/loop_wait.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "window/tavn.h"

namespace ombrix {
namespace {

// What each handle shows at the next wait; the wait fails the test when it is
// given more than it can watch or a handle it was not meant to see.
struct FakeWindowWait {
    // A handle without an entry reports TavnWakeTimeout, so a test lists just the ready ones.
    std::map<std::intptr_t, int> shows;
    // One list per wait, in the order the handles were passed; the tests check order and slots
    // against it.
    std::vector<std::vector<std::intptr_t>> calls;
    // Returned as it stands and not derived from shows, so a test sets both.
    int result = TavnWakeTimeout;

    // The function holds this, so the FakeWindowWait has to outlive the LoopWait; the tests
    // declare it first for that reason.
    LoopWait::WaitFunction Function() {
        return [this](int, const std::intptr_t* handles, int count, int* wakes) {
            EXPECT_LE(count, kTavnMaxWaitHandles);
            calls.emplace_back(handles, handles + count);
            for (int i = 0; i < count; ++i) {
                const auto it = shows.find(handles[i]);
                wakes[i] = it == shows.end() ? TavnWakeTimeout : it->second;
            }
            return result;
        };
    }
};

TEST(LoopWait, TheTurnsHandlesComeFirstAndEachReadyAddedHandleIsToldOnce) {
    FakeWindowWait window;
    LoopWait wait(window.Function());
    std::string told;
    ASSERT_TRUE(wait.Add(10, [&](bool hungUp) { told += hungUp ? "10 hung up;" : "10;"; }));
    ASSERT_TRUE(wait.Add(11, [&](bool hungUp) { told += hungUp ? "11 hung up;" : "11;"; }));
    ASSERT_TRUE(wait.Add(12, [&](bool hungUp) { told += hungUp ? "12 hung up;" : "12;"; }));
    // Handle 5 goes in as the turn's own, 10 stays quiet, 11 has data and 12 hangs up.
    window.shows = {{5, TavnWakeHandle}, {11, TavnWakeHandle}, {12, TavnWakeHangUp}};
    window.result = TavnWakeHangUp;

    EXPECT_EQ(wait.Wait(100, 5), TavnWakeHangUp);
    EXPECT_EQ(window.calls.back(), (std::vector<std::intptr_t>{5, 10, 11, 12}));
    EXPECT_EQ(told, "11;12 hung up;") << "the port's data is the loop's own";

    told.clear();
    // The turn's slot is filled even with kTavnNoHandle. shows still marks 12 as hung up, but 12
    // is no longer passed in, so 11 alone is told.
    EXPECT_EQ(wait.Wait(100, kTavnNoHandle), TavnWakeHangUp);
    EXPECT_EQ(window.calls.back(), (std::vector<std::intptr_t>{kTavnNoHandle, 10, 11}))
        << "a handle that hung up is watched no more";
    EXPECT_EQ(told, "11;");
}

TEST(LoopWait, ACallbackMayRemoveAnotherOrItselfDuringTheRound) {
    FakeWindowWait window;
    LoopWait wait(window.Function());
    int secondCalls = 0;
    int second = 0;
    // second is captured by reference because its id exists only after the next Add. Both handles
    // are ready in the same wait, and 20 was added first, so its callback runs before 21's turn.
    const std::optional<int> first = wait.Add(20, [&](bool) { wait.Remove(second); });
    second = *wait.Add(21, [&](bool) { ++secondCalls; });
    window.shows = {{20, TavnWakeHandle}, {21, TavnWakeHandle}};
    wait.Wait(0, kTavnNoHandle);
    EXPECT_EQ(secondCalls, 0) << "removed before its turn in the round";
    EXPECT_EQ(wait.Count(), 1u);

    std::optional<int> self;
    // The callback removes its own entry while it is running, so the round has to survive losing
    // the entry it is at.
    self = wait.Add(22, [&](bool) { wait.Remove(*self); });
    window.shows = {{22, TavnWakeHandle}};
    wait.Wait(0, kTavnNoHandle);
    // The one left is handle 20; it is not in shows this time, so its callback stays silent.
    EXPECT_EQ(wait.Count(), 1u);
    ASSERT_TRUE(first);
}

TEST(LoopWait, RefusesWhatTheWindowsWaitCannotTake) {
    FakeWindowWait window;
    LoopWait wait(window.Function());
    EXPECT_FALSE(wait.Add(kTavnNoHandle, [](bool) {}));
    EXPECT_FALSE(wait.Add(3, nullptr));
    // Fills each slot that is not kept for the turn, so the next Add is one too many.
    for (int i = 0; i < kTavnMaxWaitHandles - LoopWait::kTurnSlots; ++i)
        EXPECT_TRUE(wait.Add(100 + i, [](bool) {}));
    EXPECT_FALSE(wait.Add(200, [](bool) {})) << "the turn's handles keep their slots";
    // Five turn handles for four slots: 7 to 10 land at indexes 0 to 3, 11 is dropped, and the
    // added handles start at index 4.
    const std::intptr_t turn[] = {7, 8, 9, 10, 11};
    wait.Wait(0, turn);
    ASSERT_EQ(window.calls.back().size(), static_cast<std::size_t>(kTavnMaxWaitHandles));
    EXPECT_EQ(window.calls.back()[3], 10);
    EXPECT_EQ(window.calls.back()[4], 100) << "a turn handle past the slots is not watched";
}

}  // namespace
}  // namespace ombrix
