/*
 * Spaces the tries on one port: its time-outs in a row give gaps of 2000, 4000, 8000, then 8000 ms
 * again.
 */
#include "app/ports/port_retry.h"

#include <algorithm>

namespace ombrix {

bool PortRetry::TimedOut(std::int32_t port, ClockTicks now) {
    const bool first = port != port_;
    gapMs_ = first ? kFirstGapMs : std::min(gapMs_ * 2, kLongestGapMs);
    port_ = port;
    due_ = WhenAtLeast(now, gapMs_);
    return first;
}

}  // namespace ombrix
