#include "keyboard/keyboard_controller.h"

#include <cstdio>

namespace ombrix {

KeyboardController::KeyboardController() {
    hostKeyMap_.SetDefault();
    queue_.Clear();
    heartbeatTime_ = 0;
    StopAutoType();
    ResetController();
}

KeyboardController::~KeyboardController() {
    link_.Disconnect();
}

void KeyboardController::ResetController() {
    inputMode_ = kModeTranslation;
    autoStop_ = false;
    autoFire_ = false;
    arrowDiagonals_ = false;
    // The diagonal scan leaves the arrow keys unmapped; without it they would
    // send nothing, so they go back to the cursor keys.
    if (hostKeyMap_.TargetFor(hostkey::UP) == fmkey::NONE) hostKeyMap_.SetArrowsToCursor();
    paused_ = false;
    heartbeatTime_ = ClockNow();
    breakHeld_ = false;
    pressedForHost_.fill(false);
    romajiLength_ = 0;
    romajiBuffer_[0] = '\0';
    previousKeyStates_.fill(false);
    queue_.Clear();
    link_.ResetLink();
}

bool KeyboardController::Connect(std::int32_t port) {
    link_.Disconnect();
    ResetController();
    const bool connected = link_.Connect(port);
    if (!connected) inputMode_ = kModeNone;
    return connected;
}

void KeyboardController::Step() {
    if (IsAutoTyping()) AutoTypeStep();
    if (queue_.IsDue(ClockNow())) queue_.TransmitNext(link_);
    link_.Step();
    const ClockTicks now = ClockNow();
    if (ElapsedMilliseconds(heartbeatTime_, now) > kHeartbeatMs) {
        heartbeatTime_ = now;
        std::printf(".\n");
    }
}

}  // namespace ombrix
