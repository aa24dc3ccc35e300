#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "keyboard/arrow_mapping.h"
#include "keyboard/auto_typer.h"
#include "keyboard/fm77av_key.h"
#include "keyboard/held_key_scan.h"
#include "keyboard/host_key_map.h"
#include "keyboard/input_mode.h"
#include "keyboard/key_event_queue.h"
#include "keyboard/pad_keys.h"
#include "keyboard/romaji_input.h"
#include "window/host_key.h"

namespace ombrix {

// Turns host input and auto-typed text into FM77AV key events and paces them
// out through the infrared link. Everything runs on the main-loop thread.
class KeyboardController {
public:
    // Ticks of automatic typing, and the line wait of the BASIC and paste modes.
    static constexpr std::int64_t kAutoTypeTickMs = AutoTyper::kTickMs;
    static constexpr std::uint64_t kBasicLineWaitMs = 500;
    static constexpr std::int64_t kHeartbeatMs = 1000;

    KeyboardController();
    ~KeyboardController();
    KeyboardController(const KeyboardController&) = delete;
    KeyboardController& operator=(const KeyboardController&) = delete;

    // Start-up's state: the options reset, nothing queued or held.
    void ResetController();
    // A new link on `port`. The mode and options stay; events the device
    // never took stay queued and go out once the link is Ready, after the
    // releases owed to the FM77AV. `device`: one in place of the
    // system's COMn (SerialPort::Open).
    bool Connect(std::int32_t port, std::unique_ptr<SerialDevice> device = nullptr);
    // One main-loop turn: an auto-type tick, at most one hand-over, one link step.
    void Step();
    // The first reading at which Step has timed work: the next hand-over, the
    // auto-type tick, the link's time limit or repetition, the heartbeat.
    ClockTicks NextDeadline() const;
    // Whether turns must keep their 1 ms pace: the link is in its dialogue, a
    // code waits in the link for its acknowledgement, or a key is held (held
    // keys are read by state, not announced by events). Queued events and
    // auto-typing sleep until their next hand-over or tick.
    bool IsActive() const;
    // What a wait can watch for the device's replies (see InfraredLink).
    std::optional<std::intptr_t> ReplyWaitHandle() const { return link_.ReplyWaitHandle(); }
    bool ReadsReplies() const { return link_.ReadsReplies(); }

    // Queries and forwards
    LinkState GetLinkState() const { return link_.GetState(); }
    LinkCondition GetLinkCondition() const { return link_.GetCondition(); }
    std::string GetDeviceModel() const { return link_.GetDeviceModel(); }
    std::string GetDeviceVersion() const { return link_.GetDeviceVersion(); }
    void CopyTrafficLog(std::vector<std::uint8_t>& out) const { out = link_.CopyTrafficLog(); }
    void MarkDeviceNotFound() { link_.MarkDeviceNotFound(); }
    // Leaving: the releases of the keys the target still holds go out first,
    // then the link's closing exchange (after a code still in flight). A
    // repeated call restarts the exchange.
    void CloseConnection();
    // Leaving, with or without a link: the queue and auto-typing are given
    // up, and the console says how many queued events are not sent.
    void GiveUpQueuedKeys();
    // Leaving now: the console says how many keys the FM77AV may still
    // hold, their releases not sent or not confirmed.
    void GiveUpOwedReleases();
    bool IsClosing() const { return closeRequested_; }
    // Times the close went back into the working mode for releases whose
    // "C" did not come (once an exit at most).
    std::uint32_t CloseRounds() const { return reentered_ ? 1 : 0; }
    bool IsLinkPortOpen() const { return link_.IsPortOpen(); }
    // The link's port hung up or failed (rather than its device timing out).
    bool LinkPortFailed() const { return link_.PortFailed(); }
    bool IsPaused() const { return paused_; }
    bool IsAutoStop() const { return autoStop_; }
    bool IsAutoFire() const { return autoFire_; }
    bool HasArrowDiagonals() const { return arrowDiagonals_; }
    // The DIRECT mode's options as last set: the arrows (a connection puts
    // the diagonals back to the cursor keys) and Z/X/C as the space bar.
    ArrowMapping GetArrowMapping() const { return arrows_; }
    bool HasZxcSpaces() const { return zxcSpaces_; }
    std::int32_t GetInputMode() const { return inputMode_; }

    // Host input, once per turn in this order. Characters are UTF-16 units;
    // in TRANSLATION mode kana units are typed as kana keys.
    void ProcessTypedCharacter(std::int32_t ch);
    void ProcessKeyDown(HostKey key, bool shift, bool ctrl, bool graph);
    void ProcessHeldKeys();

    // Panel operations
    void SetInputMode(std::int32_t mode) {
        inputMode_ = mode;
        modeAway_ = kModeNone;
    }
    void SetPaused(bool on) { paused_ = on; }
    void SetAutoStop(bool on) { autoStop_ = on; }
    void SetAutoFire(bool on) { autoFire_ = on; }
    void SetArrowDiagonals(bool on) { arrowDiagonals_ = on; }
    void SetArrowMapping(ArrowMapping arrows);
    void SetZxcSpaces(bool on);
    void TapKey(Fm77avKey key, bool shift, bool ctrl, bool graph);
    // A key held down from PressKey to ReleaseKey, for a way in that says both.
    void PressKey(Fm77avKey key) { queue_.Press(key); }
    void ReleaseKey(Fm77avKey key) { queue_.Release(key); }
    // Events queued, or one the device has yet to confirm.
    bool HasKeysPending() const { return !queue_.Events().empty() || queue_.InFlight() > 0; }
    // What the program believes the FM77AV's kana lock to be: off at start-up,
    // toggled by every KANA press the device took or is yet to take.
    bool IsKanaLockOn() const { return queue_.KanaLockOn(); }
    // One KANA tap that leaves the belief as it was: brings an FM77AV whose
    // lock was switched by hand back in line.
    void RealignKanaLock();
    void SendSecretMessage();
    std::string GetPendingRomaji() const { return romaji_.Pending(); }
    HostKeyMap& KeyMap() { return hostKeyMap_; }
    const HostKeyMap& KeyMap() const { return hostKeyMap_; }
    void SetKeyStateQuery(KeyStateQuery query) { keyState_ = std::move(query); }
    // A pad's reading (none: it went), read with the held keys: its keys are
    // held host input like the keyboard's; a pad key BREAK acts as ESC does.
    void ProcessPad(std::size_t slot, const std::optional<PadState>& state) {
        padKeys_.Update(slot, state, ClockNow());
    }
    PadKeys& Pads() { return padKeys_; }
    const PadKeys& Pads() const { return padKeys_; }

    // Automatic typing, as AutoTyper does it.
    AutoTypeStart StartAutoType(const std::string& fileName, const TypingPace& pace,
                                std::uint64_t fromLine = 1) {
        return autoTyper_.StartFile(fileName, pace, fromLine);
    }
    AutoTypeStart StartAutoTypeText(std::vector<std::uint8_t> bytes, const TypingPace& pace,
                                    TextSource source = {}, std::uint64_t fromLine = 1) {
        return autoTyper_.Start(std::move(bytes), pace, std::move(source), fromLine);
    }
    void StartAutoType(const std::string& fileName, std::uint64_t lineWaitMs) {
        StartAutoType(fileName, TypingPace{lineWaitMs, 0});
    }
    void StartAutoTypeText(std::vector<std::uint8_t> bytes, std::uint64_t lineWaitMs) {
        StartAutoTypeText(std::move(bytes), TypingPace{lineWaitMs, 0});
    }
    // The text being typed: its line, where the link has come, how it ended.
    const AutoTyper& AutoTyping() const { return autoTyper_; }
    void StopAutoType() { autoTyper_.Stop(); }
    void BeginAutoTypeNow() { autoTyper_.BeginNow(); }
    std::uint64_t AutoTypeEventsDone() const { return autoTyper_.EventsDone(); }
    std::uint64_t AutoTypeEventsTotal() const { return autoTyper_.EventsTotal(); }
    bool IsAutoTyping() const { return autoTyper_.IsTyping(); }
    void AutoTypeStep();
    AutoTypeProgress GetAutoTypeProgress() const { return autoTyper_.Progress(); }
    // The link failed while a text was being typed: it waits to go on once
    // the link takes codes again.
    bool IsAutoTypeWaiting() const { return autoTyper_.IsWaiting(); }
    std::uint32_t AutoTypeRefusals() const { return autoTyper_.Refusals(); }

protected:
    friend struct KeyboardControllerTestAccess;

    KeyEventQueue& Queue() { return queue_; }
    const KeyEventQueue& Queue() const { return queue_; }
    InfraredLink& Link() { return link_; }

private:
    void ResetOptions();
    void ResetLinkLife();  // the heartbeat and the close, for a new link
    bool StepClose();      // true when it handed a release over
    void NoteCloseProgress();
    void ReportRefusals();
    // The link failed or is reset: what it had not taken never will be (it
    // stays queued), and auto-typing waits.
    void EndLinkLife(bool lastMayBeLost);
    bool IsHeld(HostKey key) const { return keyState_ && keyState_(key); }
    void TypeCharacter(char32_t c);

    std::int32_t inputMode_ = kModeTranslation;
    std::int32_t modeAway_ = kModeNone;  // the mode a link that did not open hides
    bool paused_ = false;
    InfraredLink link_;
    HostKeyMap hostKeyMap_;
    HeldKeyScan heldKeys_;
    PadKeys padKeys_;
    RomajiInput romaji_;
    bool autoStop_ = false;
    bool autoFire_ = false;
    bool arrowDiagonals_ = false;
    ArrowMapping arrows_ = ArrowMapping::Cursor;
    bool zxcSpaces_ = false;
    KeyEventQueue queue_;
    AutoTyper autoTyper_{queue_};
    ClockTicks heartbeatDue_ = 0;  // the check and NextDeadline read it
    KeyStateQuery keyState_;
    bool closeRequested_ = false;
    bool closeStarted_ = false;
    bool reentered_ = false;              // the close went back into the working mode
    std::uint64_t refusalsReported_ = 0;  // the queue's Refused() when the last report ended
    bool refusing_ = false;
};

}  // namespace ombrix
