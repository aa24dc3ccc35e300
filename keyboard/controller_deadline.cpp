// KeyboardController: when the next step has work, for a main loop that sleeps
// in between.
#include <algorithm>

#include "keyboard/keyboard_controller.h"

namespace ombrix {

ClockTicks KeyboardController::NextDeadline() const {
    ClockTicks next = std::min(queue_.NextHandOver(), link_.NextDeadline());
    if (IsAutoTyping()) next = std::min(next, autoTyper_.NextTick());
    return std::min(next, WhenMoreThan(heartbeatTime_, kHeartbeatMs));
}

bool KeyboardController::IsActive() const {
    const bool codeInLink = link_.GetState() == AwaitingCompletion && link_.PendingCodeBytes() > 0;
    // Queued events and auto-typing need no pace: the next hand-over and the
    // auto-type tick are deadlines, and a hand-over that is due while the link
    // cannot take it yet is retried every millisecond by the wait itself.
    return link_.InDialogue() || codeInLink || !queue_.HeldKeys().empty() || heldKeys_.HoldsAny();
}

}  // namespace ombrix
