/*
 * Passes readings and delays to the installed clock, which is the steady one until InstallClock
 * names another.
 */
#include "base/clock.h"

#include <chrono>
#include <thread>

namespace ombrix {
namespace {

class SteadyClock : public ClockSource {
public:
    ClockTicks Now() override {
        using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
        return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void Delay(std::int64_t milliseconds) override {
        // Zero or less returns at once.
        if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

SteadyClock g_steady;
// Not owned and changed without a lock, so a clock should be installed before other threads read
// it.
ClockSource* g_clock = &g_steady;

}  // namespace

ClockTicks ClockNow() {
    return g_clock->Now();
}

void ClockDelay(std::int64_t milliseconds) {
    g_clock->Delay(milliseconds);
}

void InstallClock(ClockSource* clock) {
    g_clock = clock ? clock : &g_steady;
}

}  // namespace ombrix
