#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "keyboard/fm77av_key.h"
#include "keyboard/held_key_scan.h"
#include "keyboard/host_key_map.h"
#include "keyboard/key_event_queue.h"
#include "keyboard/romaji_input.h"
#include "keyboard/text_typing.h"
#include "window/host_key.h"

namespace ombrix {

enum InputMode : std::int32_t {
    kModeTranslation = 1,
    kModeDirect = 2,
    kModeRkana = 3,
    kModeNone = 4,
};

// How far automatic typing has come, by the time its steps take: the ticks,
// the sending of their strokes and the line waits.
struct AutoTypeProgress {
    std::int32_t percent = 0;
    std::int64_t msLeft = 0;
};

// Turns host input and auto-typed text into FM77AV key events and paces them
// out through the infrared link. Everything runs on the main-loop thread.
class KeyboardController {
public:
    // Ticks of automatic typing, and the line wait of the BASIC and paste modes.
    static constexpr std::int64_t kAutoTypeTickMs = 50;
    // A tick this late or less keeps the cadence of the ticks before it.
    static constexpr std::int64_t kAutoTypeCadenceSlackMs = 5;
    static constexpr std::uint64_t kBasicLineWaitMs = 500;
    static constexpr std::int64_t kHeartbeatMs = 1000;

    KeyboardController();
    ~KeyboardController();
    KeyboardController(const KeyboardController&) = delete;
    KeyboardController& operator=(const KeyboardController&) = delete;

    void ResetController();
    bool Connect(std::int32_t port);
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
    bool IsClosing() const { return closeRequested_; }
    bool IsLinkPortOpen() const { return link_.IsPortOpen(); }
    // The link's port hung up or failed (rather than its device timing out).
    bool LinkPortFailed() const { return link_.PortFailed(); }
    bool IsPaused() const { return paused_; }
    bool IsAutoStop() const { return autoStop_; }
    bool IsAutoFire() const { return autoFire_; }
    bool HasArrowDiagonals() const { return arrowDiagonals_; }
    std::int32_t GetInputMode() const { return inputMode_; }

    // Host input, once per turn in this order. Characters are UTF-16 units;
    // in TRANSLATION mode kana units are typed as kana keys.
    void ProcessTypedCharacter(std::int32_t ch);
    void ProcessKeyDown(HostKey key, bool shift, bool ctrl, bool graph);
    void ProcessHeldKeys();

    // Panel operations
    void SetInputMode(std::int32_t mode) { inputMode_ = mode; }
    void SetPaused(bool on) { paused_ = on; }
    void SetAutoStop(bool on) { autoStop_ = on; }
    void SetAutoFire(bool on) { autoFire_ = on; }
    void SetArrowDiagonals(bool on) { arrowDiagonals_ = on; }
    void TapKey(Fm77avKey key, bool shift, bool ctrl, bool graph);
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

    // Automatic typing. The text is decoded once (UTF-8, Shift-JIS or bytes);
    // typing it taps KANA where the lock does not suit a character, and its
    // end (or StopAutoType) puts the lock back as it was before the text.
    void StartAutoType(const std::string& fileName, std::uint64_t lineWaitMs);
    void StartAutoTypeText(std::vector<std::uint8_t> bytes, std::uint64_t lineWaitMs);
    void StopAutoType();
    // Key events queued by the current text so far, and all it will queue
    // (KANA taps included); both 0 when idle.
    std::uint64_t AutoTypeEventsDone() const { return autoTypeEventsDone_; }
    std::uint64_t AutoTypeEventsTotal() const { return autoTypeEventsTotal_; }
    bool IsAutoTyping() const { return autoTypePosition_ < autoTypeText_.size(); }
    void AutoTypeStep();
    // Zero while idle.
    AutoTypeProgress GetAutoTypeProgress() const;
    // The link failed while a text was being typed: it waits to go on once
    // the link takes codes again.
    bool IsAutoTypeWaiting() const { return autoTypeWaiting_; }
    // How many texts were refused for being longer than kMaxAutoTypeBytes.
    std::uint32_t AutoTypeRefusals() const { return autoTypeRefusals_; }

protected:
    KeyEventQueue& Queue() { return queue_; }
    const KeyEventQueue& Queue() const { return queue_; }
    InfraredLink& Link() { return link_; }

private:
    bool StepClose();  // true when it handed a release over
    // The link failed or is reset: what it had not taken never will be, and
    // auto-typing waits to go on from the first stroke not taken.
    void EndLinkLife(bool lastMayBeLost);
    void HoldAutoType();
    void QueueAutoTypeStrokes(const KeyStroke* strokes, int count);
    bool IsHeld(HostKey key) const { return keyState_ && keyState_(key); }
    void TypeCharacter(char32_t c);

    std::int32_t inputMode_ = kModeTranslation;
    bool paused_ = false;
    InfraredLink link_;
    HostKeyMap hostKeyMap_;
    HeldKeyScan heldKeys_;
    RomajiInput romaji_;
    bool autoStop_ = false;
    bool autoFire_ = false;
    bool arrowDiagonals_ = false;
    KeyEventQueue queue_;
    ClockTicks heartbeatTime_ = 0;
    std::uint64_t autoTypePosition_ = 0;
    std::uint64_t lineWaitMs_ = 0;
    std::u32string autoTypeText_;  // decoded, ended by a NUL
    ClockTicks lastAutoTypeTime_ = 0;
    std::optional<bool> kanaLockBeforeText_;
    std::uint64_t autoTypeEventsDone_ = 0;
    std::uint64_t autoTypeEventsTotal_ = 0;
    std::int64_t autoTypePlannedMs_ = 0;
    std::int64_t autoTypeDoneMs_ = 0;
    std::uint32_t autoTypeRefusals_ = 0;
    // The strokes of the last auto-type step and where each one's events
    // start among the queued events (with the number after its presses);
    // after a failure, the strokes from the first whose presses were not all
    // taken, typed before the text goes on.
    struct QueuedStroke {
        KeyStroke stroke;
        std::uint64_t pressesEnd = 0;
    };
    QueuedStroke stepStrokes_[kMaxStepStrokes];
    int stepStrokeCount_ = 0;
    KeyStroke resumeStrokes_[kMaxStepStrokes];
    int resumeStrokeCount_ = 0;
    bool autoTypeWaiting_ = false;
    KeyStateQuery keyState_;
    bool closeRequested_ = false;
    bool closeStarted_ = false;
};

}  // namespace ombrix
