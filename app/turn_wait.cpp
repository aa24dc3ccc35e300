/*
 * Works out the wait after a turn of the loop: the active pace, or the time to the deadline held
 * between that pace and a limit.
 */
#include "app/turn_wait.h"

#include <algorithm>
#include <climits>

namespace ombrix {

int TurnWaitMilliseconds(bool active, ClockTicks now, ClockTicks deadline, bool repliesUnwatched) {
    if (active) return kActiveTurnMs;
    const std::int64_t limit = repliesUnwatched ? kUnwatchedRepliesWaitMs : INT_MAX;
    // Handled apart because rounding up from kNever could overflow.
    if (deadline == kNever) return static_cast<int>(limit);
    const ClockTicks ahead = std::max<ClockTicks>(deadline - now, 0);
    // 15000 ticks ahead give 24999 / 10000 = 2 ms.
    const std::int64_t ms = (ahead + kTicksPerMillisecond - 1) / kTicksPerMillisecond;
    return static_cast<int>(std::clamp<std::int64_t>(ms, kActiveTurnMs, limit));
}

}  // namespace ombrix
