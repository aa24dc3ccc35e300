#pragma once

#include <cstdint>

#include "base/clock.h"

namespace ombrix {

// When to try again a port whose transmitter stopped answering (a time-out,
// not a hang-up): it may have been switched off and on without the port ever
// seeming to go (a box on a built-in port, or back between two looks). The
// tries back off from kFirstGapMs, doubling, to kLongestGapMs apart, and
// only a port that answered before is tried: its wake-up bytes go to our own
// transmitter, never to a device the user did not use.
class PortRetry {
public:
    static constexpr std::int64_t kFirstGapMs = 2000;
    static constexpr std::int64_t kLongestGapMs = 8000;

    // The link on `port` timed out at `now`; true when this starts the tries
    // on that port (the first time-out since it last answered).
    bool TimedOut(std::int32_t port, ClockTicks now);
    // The link on the port reached Ready, or another port was chosen: no tries.
    void Stop() { port_ = -1; }
    // The port to try now; -1 when none is due.
    std::int32_t Due(ClockTicks now) const { return port_ >= 0 && now >= due_ ? port_ : -1; }
    // When the next try is due; kNever when none is planned.
    ClockTicks NextTry() const { return port_ >= 0 ? due_ : kNever; }

private:
    std::int32_t port_ = -1;
    std::int64_t gapMs_ = 0;
    ClockTicks due_ = 0;
};

}  // namespace ombrix
