/*
 * Drives a host through its start-up by alternating its steps with canned replies. Each turn steps
 * the host, answers the bytes it has just written and moves the clock on, for at most 5000 turns.
 */
#pragma once

#include "base/clock.h"
#include "tests/support/fake_serial_device.h"

namespace ombrix::fuzz {

template <typename Stepper, typename Ready>
bool RunDialogue(bool packed, Stepper step, Ready ready) {
    FakeWire& wire = Wire();
    std::size_t seen = wire.fromHost.size();
    for (int turn = 0; turn < 5000; ++turn) {
        if (ready()) return true;
        step();
        for (; seen < wire.fromHost.size(); ++seen) {
            const std::uint8_t b = wire.fromHost[seen];
            const char* reply = b == 'R'   ? "OK"
                                : b == 'V' ? (packed ? "A277" : "V123")
                                : b == 'S' ? (packed ? "S77" : "S01")
                                           : "";
            for (const char* p = reply; *p; ++p) wire.toHost.push_back(static_cast<std::uint8_t>(*p));
        }
        ClockDelay(1);
    }
    // The last turn's step may have been the one that got there.
    return ready();
}

}  // namespace ombrix::fuzz
