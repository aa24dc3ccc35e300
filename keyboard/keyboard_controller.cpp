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
    heldKeys_.Reset();
    romaji_.Clear();
    closeRequested_ = false;
    closeStarted_ = false;
    EndLinkLife(link_.GetState() == AwaitingCompletion);
    queue_.Clear();  // keys the target still holds are released first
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
    const LinkState before = link_.GetState();
    bool handedOver = false;
    if (closeRequested_) {
        handedOver = StepClose();
    } else {
        if (IsAutoTyping()) AutoTypeStep();
        handedOver = queue_.IsDue(ClockNow());
        if (handedOver) queue_.TransmitNext(link_);
    }
    link_.Step();
    queue_.NoteTaken(link_.CodesTaken());
    // A fault before the last code surely reached the target: a release in
    // it counts as not sent.
    if (link_.GetState() == DeviceIoError && before != DeviceIoError) {
        EndLinkLife(handedOver || before == Transmitting || before == AwaitingCompletion);
    }
    const ClockTicks now = ClockNow();
    if (ElapsedMilliseconds(heartbeatTime_, now) > kHeartbeatMs) {
        heartbeatTime_ = now;
        std::printf(".\n");
    }
}

void KeyboardController::EndLinkLife(bool lastMayBeLost) {
    queue_.LinkEnded(link_.CodesTaken(), lastMayBeLost);
    autoTyper_.Hold();
}

void KeyboardController::AutoTypeStep() {
    const LinkState state = link_.GetState();
    autoTyper_.Step(state == Ready || state == Transmitting || state == AwaitingCompletion);
}

void KeyboardController::CloseConnection() {
    if (closeRequested_) {
        if (closeStarted_) link_.BeginClose();
        return;
    }
    closeRequested_ = true;
    StopAutoType();
    queue_.Clear();
}

// Only the owed releases are handed over; the exchange starts once each is
// out or in flight (the link sends a loaded code before it closes).
bool KeyboardController::StepClose() {
    if (queue_.OwesReleases()) {
        if (!queue_.IsDue(ClockNow())) return false;
        queue_.TransmitNext(link_);
        return true;
    }
    if (closeStarted_) return false;
    const LinkState state = link_.GetState();
    if (state == Ready || state == Transmitting || state == AwaitingCompletion ||
        state == ClosingConnection) {
        link_.BeginClose();
        closeStarted_ = true;
    }
    return false;
}

}  // namespace ombrix
