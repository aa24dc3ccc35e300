/*
 * Hands out a control server's lines one per call: ReadLine cuts them from buffer_ and has
 * ReadMore append more until an LF is there or the time runs out.
 */
#include "app/control/control_connection.h"

#include "base/clock.h"

namespace ombrix {

std::optional<std::string> ControlConnection::ReadLine(std::int64_t timeoutMs, bool* timedOut) {
    *timedOut = false;
    const ClockTicks start = ClockNow();
    for (;;) {
        const std::size_t lf = buffer_.find('\n');
        if (lf != std::string::npos) {
            std::string line = buffer_.substr(0, lf);
            buffer_.erase(0, lf + 1);
            return line;
        }
        std::int64_t wait = -1;
        if (timeoutMs >= 0) {
            // The time left is worked out afresh each round: of 500 ms, 380 remain after 120.
            wait = timeoutMs - ElapsedMilliseconds(start, ClockNow());
            if (wait <= 0) {
                *timedOut = true;
                return std::nullopt;
            }
        }
        if (!ReadMore(wait)) return std::nullopt;
    }
}

}  // namespace ombrix
