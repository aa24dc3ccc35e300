// The Win32 pump against the thread's real message queue (no window needed).

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "window/tavn.h"

namespace {

int Drain(UINT message) {
    int n = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, message, message, PM_REMOVE)) ++n;
    return n;
}

void Post(UINT message, int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), message, 0, 0));
}

TEST(TavnPumpWin32, StopsAfterTenTimerAndAppMessages) {
    Post(WM_APP, 15);
    TavnPumpEvents();
    EXPECT_EQ(Drain(WM_APP), 5);

    Post(WM_APP, 6);
    Post(WM_TIMER, 6);
    TavnPumpEvents();
    EXPECT_EQ(Drain(WM_APP) + Drain(WM_TIMER), 2);

    // Other messages do not count.
    Post(WM_USER, 40);
    Post(WM_APP, 3);
    TavnPumpEvents();
    EXPECT_EQ(Drain(WM_USER), 0);
    EXPECT_EQ(Drain(WM_APP), 0);
}

int g_nestedLeftPending = -1;
int g_timerCalls = 0;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    ++g_timerCalls;
    Post(WM_USER, 3);
    TavnPumpEvents();  // from inside a handler: must return at once
    MSG msg;
    g_nestedLeftPending = PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE | PM_NOYIELD) ? 1 : 0;
}

TEST(TavnPumpWin32, ReentryFromAHandlerReturnsAtOnce) {
    SetTimer(nullptr, 0, 1, OnTimer);
    Sleep(30);
    TavnPumpEvents();
    EXPECT_EQ(g_timerCalls, 1);
    EXPECT_EQ(g_nestedLeftPending, 1);  // the nested call dispatched nothing
    TavnPumpEvents();                   // the outer pump was still going: nothing left
    EXPECT_EQ(Drain(WM_USER), 0);
}

TEST(TavnPumpWin32, EmptyQueuesAndNoWindow) {
    EXPECT_EQ(TavnNextKey(), 0);
    EXPECT_EQ(TavnNextChar(), 0);
    EXPECT_EQ(TavnTakeExposure(), 0);
    EXPECT_EQ(TavnIsKeyDown(12), 0);  // no window in front
    EXPECT_EQ(TavnIsKeyDown(-1), 0);
    EXPECT_EQ(TavnIsKeyDown(112), 0);
}

// The idle wait: window messages and a waitable handle wake it at once,
// otherwise it sleeps until its time is up.
TEST(TavnWaitWin32, WakesForInputAndTheHandleElseAtItsTime) {
    TavnPumpEvents();
    const DWORD thread = GetCurrentThreadId();
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const auto handle = reinterpret_cast<std::intptr_t>(ready);

    const DWORD start = GetTickCount();
    EXPECT_EQ(TavnWaitForInput(200, handle), TavnWakeTimeout);
    EXPECT_GE(GetTickCount() - start, 180u);  // slept, not polled

    std::thread press([thread] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        PostThreadMessageA(thread, WM_KEYDOWN, 0x41, 0);
    });
    EXPECT_EQ(TavnWaitForInput(20000, handle), TavnWakeInput);
    press.join();
    // Seen by a peek but left in the queue: still input, not a reason to sleep.
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(TavnWaitForInput(20000, handle), TavnWakeInput);
    TavnPumpEvents();

    std::thread device([ready] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SetEvent(ready);
    });
    EXPECT_EQ(TavnWaitForInput(20000, handle), TavnWakeHandle);
    device.join();
    CloseHandle(ready);
}

// A handle whose owner went away (an abandoned mutex) is a hang-up.
TEST(TavnWaitWin32, AnAbandonedHandleIsAHangUp) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    std::thread owner([mutex] { WaitForSingleObject(mutex, INFINITE); });  // ends holding it
    owner.join();
    EXPECT_EQ(TavnWaitForInput(20000, reinterpret_cast<std::intptr_t>(mutex)), TavnWakeHangUp);
    CloseHandle(mutex);
}

// Several handles: the wait names one, and each is told (an auto-reset event
// the wait took counts as signalled all the same); an empty slot is passed over.
TEST(TavnWaitWin32, TellsEachOfSeveralHandles) {
    TavnPumpEvents();
    HANDLE quiet = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE autoReset = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    std::thread owner([mutex] { WaitForSingleObject(mutex, INFINITE); });
    owner.join();
    const std::intptr_t handles[] = {
        reinterpret_cast<std::intptr_t>(quiet), kTavnNoHandle, reinterpret_cast<std::intptr_t>(autoReset),
        reinterpret_cast<std::intptr_t>(manual), reinterpret_cast<std::intptr_t>(mutex)};
    int wakes[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(TavnWaitForHandles(20000, handles, 5, wakes), TavnWakeHangUp);
    EXPECT_EQ(wakes[0], TavnWakeTimeout);
    EXPECT_EQ(wakes[1], TavnWakeTimeout);
    EXPECT_EQ(wakes[2], TavnWakeHandle);
    EXPECT_EQ(wakes[3], TavnWakeHandle);
    EXPECT_EQ(wakes[4], TavnWakeHangUp);
    for (HANDLE h : {quiet, autoReset, manual, mutex}) CloseHandle(h);
}

}  // namespace
