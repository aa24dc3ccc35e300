// KeyboardController: when the next step has work, for a main loop that sleeps
// in between.
#include <algorithm>

#include "keyboard/keyboard_controller.h"

namespace ombrix {

ClockTicks KeyboardController::NextDeadline() const {
    ClockTicks next = link_.NextDeadline();
    // A hand-over waits for a link that can take it: until then the link's
    // own deadline, its reply or the port look wakes the loop.
    if (link_.CanTakeCode()) next = std::min(next, queue_.NextHandOver());
    if (IsAutoTyping()) next = std::min(next, autoTyper_.NextTick());
    next = std::min(next, padKeys_.NextChange(ClockNow()));
    return std::min(next, heartbeatDue_);
}

bool KeyboardController::IsActive() const {
    const bool codeInLink = link_.GetState() == AwaitingCompletion && link_.PendingCodeBytes() > 0;
    // Queued events and auto-typing need no pace: the next hand-over (once
    // the link can take a code) and the auto-type tick are deadlines.
    return link_.InDialogue() || codeInLink || !queue_.HeldKeys().empty() || heldKeys_.HoldsAny();
}

}  // namespace ombrix
