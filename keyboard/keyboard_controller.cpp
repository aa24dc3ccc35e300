#include "keyboard/keyboard_controller.h"

#include <cstdio>
#include <string>
#include <utility>

#include "base/user_message.h"

namespace ombrix {

KeyboardController::KeyboardController() {
    hostKeyMap_.SetDefault();
    queue_.Clear();
    heartbeatDue_ = WhenMoreThan(0, kHeartbeatMs);
    StopAutoType();
    ResetController();
}

KeyboardController::~KeyboardController() {
    link_.Disconnect();
}

void KeyboardController::ResetController() {
    ResetOptions();
    heldKeys_.Reset();
    EndLinkLife(link_.GetState() == AwaitingCompletion);
    queue_.Clear();  // keys the target still holds are released first
    link_.ResetLink();
}

void KeyboardController::ResetOptions() {
    inputMode_ = kModeTranslation;
    autoStop_ = false;
    autoFire_ = false;
    arrowDiagonals_ = false;
    // The diagonal scan leaves the arrow keys unmapped; without it they would
    // send nothing, so they go back to the cursor keys.
    if (arrows_ == ArrowMapping::Diagonal) arrows_ = ArrowMapping::Cursor;
    if (hostKeyMap_.TargetFor(hostkey::UP) == fmkey::NONE) hostKeyMap_.SetArrowsToCursor();
    paused_ = false;
    romaji_.Clear();
    modeAway_ = kModeNone;
    ResetLinkLife();
}

void KeyboardController::ResetLinkLife() {
    heartbeatDue_ = WhenMoreThan(ClockNow(), kHeartbeatMs);
    closeRequested_ = false;
    closeStarted_ = false;
    reentered_ = false;
}

void KeyboardController::SetArrowMapping(ArrowMapping arrows) {
    arrows_ = arrows;
    switch (arrows) {
        case ArrowMapping::Cursor:
            hostKeyMap_.SetArrowsToCursor();
            break;
        case ArrowMapping::Numpad:
            hostKeyMap_.SetArrowsToNumpad();
            break;
        case ArrowMapping::Diagonal:
            hostKeyMap_.ClearArrows();
            break;
    }
    arrowDiagonals_ = arrows == ArrowMapping::Diagonal;
}

void KeyboardController::SetZxcSpaces(bool on) {
    zxcSpaces_ = on;
    hostKeyMap_.SetZxcSpaces(on);
}

// Every transmitter points at the same FM77AV: what was typed for it and not
// yet taken stays queued, the keys held on the host stay held (their
// releases follow them up), and the mode and options stay as the user set
// them, whichever port the new link uses. A link that does not open shows
// no mode; the next one brings it back.
bool KeyboardController::Connect(std::int32_t port, std::unique_ptr<SerialDevice> device) {
    link_.Disconnect();
    ResetLinkLife();
    EndLinkLife(link_.GetState() == AwaitingCompletion);
    link_.ResetLink();
    if (inputMode_ == kModeNone && modeAway_ != kModeNone) inputMode_ = modeAway_;
    modeAway_ = kModeNone;
    const bool connected = link_.Connect(port, std::move(device));
    if (!connected) {
        modeAway_ = inputMode_;
        inputMode_ = kModeNone;
    }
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
    if (closeRequested_) NoteCloseProgress();
    // A fault before the last code surely reached the target: a release in
    // it counts as not sent.
    if (link_.GetState() == DeviceIoError && before != DeviceIoError) {
        EndLinkLife(handedOver || before == Transmitting || before == AwaitingCompletion);
    }
    ReportRefusals();
    const ClockTicks now = ClockNow();
    if (now >= heartbeatDue_) {
        heartbeatDue_ = WhenMoreThan(now, kHeartbeatMs);
        std::printf(".\n");
    }
}

// Once when the queue starts refusing keys, and once with the count when it
// has room again.
void KeyboardController::ReportRefusals() {
    const bool refusing = queue_.Refusing();
    if (!refusing_ && refusing) {
        refusing_ = true;
        Report(MessageId::KeyQueueFull, {{"events", std::to_string(KeyEventQueue::kMaxEvents)}});
    } else if (refusing_ && !refusing) {
        refusing_ = false;
        const std::uint64_t refused = queue_.Refused();
        const std::uint64_t dropped = refused - refusalsReported_;
        refusalsReported_ = refused;
        Report(dropped == 1 ? MessageId::KeyDroppedWhileFull : MessageId::KeysDroppedWhileFull,
               {{"count", std::to_string(dropped)}});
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

// A code loaded behind the one awaiting its "C" is taken back first: a press
// among it would go out with no release owed.
void KeyboardController::CloseConnection() {
    if (closeRequested_) {
        if (closeStarted_) link_.BeginClose();
        return;
    }
    closeRequested_ = true;
    if (link_.UnloadCode()) queue_.Unloaded();
    GiveUpQueuedKeys();
}

void KeyboardController::GiveUpQueuedKeys() {
    StopAutoType();
    const std::size_t givenUp = queue_.ClearForExit();
    if (givenUp > 0) ReportOnConsole(MessageId::LeavingKeysNotSent, {{"count", std::to_string(givenUp)}});
}

// A code whose "C" came neither within its limit nor during the close
// counts as the failure path counts it: a release in it is owed again, as
// is one loaded behind it and dropped with it. The
// closing exchange's wake-up made the device forget the code, so the working
// mode is entered again (once) for the releases, and the close follows them.
void KeyboardController::NoteCloseProgress() {
    if (link_.GetState() != Closed || reentered_) return;
    EndLinkLife(link_.CodeUnconfirmed());  // a code loaded and dropped is owed again
    if (!queue_.OwesReleases()) return;
    reentered_ = true;
    closeStarted_ = false;
    link_.ReenterWorkingMode();
}

// A code handed over and not confirmed counts as not sent; every key whose
// last event the device took was a press is counted.
void KeyboardController::GiveUpOwedReleases() {
    const LinkState state = link_.GetState();
    if (state == Transmitting || state == AwaitingCompletion || link_.CodeUnconfirmed()) EndLinkLife(true);
    const std::size_t held = queue_.TargetHeldKeys().size();
    if (held == 0) return;
    ReportOnConsole(held == 1 ? MessageId::LeavingReleaseNotSent : MessageId::LeavingReleasesNotSent,
                    {{"count", std::to_string(held)}});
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
