#pragma once

#include <cstdint>

#include "base/clock.h"

namespace ombrix {

// The pace of an active loop, and the longest idle wait while the device's
// replies cannot be watched: an unplug must still be seen within 2 s.
inline constexpr int kActiveTurnMs = 1;
inline constexpr int kUnwatchedRepliesWaitMs = 50;

// How long the main loop may wait for input after a turn: the active pace,
// else until the deadline (rounded up to whole milliseconds, at least one, so
// a deadline that is due but cannot be served yet never spins the loop).
int TurnWaitMilliseconds(bool active, ClockTicks now, ClockTicks deadline, bool repliesUnwatched);

}  // namespace ombrix
