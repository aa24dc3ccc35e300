#pragma once

#include <cstdint>
#include <limits>

// Readings are signed 64-bit counts of 100-nanosecond ticks of a monotonic
// clock. All timing in the program goes through here so tests can install a
// manual clock.
namespace ombrix {

using ClockTicks = std::int64_t;

inline constexpr ClockTicks kTicksPerMillisecond = 10000;

// Whole milliseconds between two readings, truncated toward zero, in 64 bits.
constexpr std::int64_t ElapsedMilliseconds(ClockTicks from, ClockTicks to) {
    return (to - from) / kTicksPerMillisecond;
}

// A reading that never comes: nothing is due.
inline constexpr ClockTicks kNever = std::numeric_limits<ClockTicks>::max();

// The first reading at which more than `ms` whole milliseconds have passed
// since `from` (time limits), and at which at least `ms` have (pacing).
constexpr ClockTicks WhenMoreThan(ClockTicks from, std::int64_t ms) {
    return from + (ms + 1) * kTicksPerMillisecond;
}
constexpr ClockTicks WhenAtLeast(ClockTicks from, std::int64_t ms) {
    return from + ms * kTicksPerMillisecond;
}

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual ClockTicks Now() = 0;
    virtual void Delay(std::int64_t milliseconds) = 0;
};

// Current reading of the installed clock (the steady system clock by default).
ClockTicks ClockNow();

// Sleeps (or, with a manual clock, advances) the given number of milliseconds.
void ClockDelay(std::int64_t milliseconds);

// Installs a clock for tests; nullptr restores the system clock. The caller
// keeps ownership and must outlive its installation.
void InstallClock(ClockSource* clock);

// A clock that moves only when told; Delay advances it instead of sleeping.
class ManualClock : public ClockSource {
public:
    explicit ManualClock(ClockTicks start = 0) : now_(start) {}
    ClockTicks Now() override { return now_; }
    void Delay(std::int64_t milliseconds) override { AdvanceMilliseconds(milliseconds); }
    void AdvanceMilliseconds(std::int64_t milliseconds) { now_ += milliseconds * kTicksPerMillisecond; }
    void AdvanceTicks(ClockTicks ticks) { now_ += ticks; }
    void Set(ClockTicks ticks) { now_ = ticks; }

private:
    ClockTicks now_;
};

// Installs a manual clock for the lifetime of the object.
class ScopedManualClock {
public:
    explicit ScopedManualClock(ClockTicks start = 0) : clock_(start) { InstallClock(&clock_); }
    ~ScopedManualClock() { InstallClock(nullptr); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
    ManualClock& operator*() { return clock_; }
    ManualClock* operator->() { return &clock_; }

private:
    ManualClock clock_;
};

}  // namespace ombrix
