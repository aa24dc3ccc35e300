#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "keyboard/fm77av_key.h"
#include "keyboard/host_key_map.h"
#include "keyboard/key_event_queue.h"
#include "window/host_key.h"

namespace ombrix {

enum InputMode : std::int32_t {
    kModeTranslation = 1,
    kModeDirect = 2,
    kModeRkana = 3,
    kModeNone = 4,
};

// Whether a host key is physically held; the application wires it to the
// window framework's key-state query.
using KeyStateQuery = std::function<bool(HostKey)>;

// Turns host input and auto-typed text into FM77AV key events and paces them
// out through the infrared link. Everything runs on the main-loop thread.
class KeyboardController {
public:
    // Ticks of automatic typing, and the line wait of the BASIC and paste modes.
    static constexpr std::int64_t kAutoTypeTickMs = 50;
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

    // Queries and forwards
    LinkState GetLinkState() const { return link_.GetState(); }
    LinkCondition GetLinkCondition() const { return link_.GetCondition(); }
    std::string GetDeviceModel() const { return link_.GetDeviceModel(); }
    std::string GetDeviceVersion() const { return link_.GetDeviceVersion(); }
    void CopyTrafficLog(std::vector<std::uint8_t>& out) const { out = link_.CopyTrafficLog(); }
    void MarkDeviceNotFound() { link_.MarkDeviceNotFound(); }
    void CloseConnection() { link_.BeginClose(); }
    bool IsPaused() const { return paused_; }
    std::int32_t GetInputMode() const { return inputMode_; }

    // Host input, once per turn in this order. Character codes outside 0..255
    // (input-method text) are ignored.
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
    void SendSecretMessage();
    std::string GetPendingRomaji() const { return std::string(romajiBuffer_); }
    HostKeyMap& KeyMap() { return hostKeyMap_; }
    const HostKeyMap& KeyMap() const { return hostKeyMap_; }
    void SetKeyStateQuery(KeyStateQuery query) { keyState_ = std::move(query); }

    // Automatic typing
    void StartAutoType(const std::string& fileName, std::uint64_t lineWaitMs);
    void StartAutoTypeText(std::vector<std::uint8_t> bytes, std::uint64_t lineWaitMs);
    void StopAutoType();
    bool IsAutoTyping() const { return autoTypePosition_ < autoTypeText_.size(); }
    void AutoTypeStep();

protected:
    KeyEventQueue& Queue() { return queue_; }
    const KeyEventQueue& Queue() const { return queue_; }
    InfraredLink& Link() { return link_; }

private:
    using KeyStates = std::array<bool, kFm77avKeyCount>;

    bool IsHeld(HostKey key) const { return keyState_ && keyState_(key); }
    void TypeRomajiLetter(char letter);
    void ScanTargetKeys(KeyStates& current) const;
    void ApplyArrowDiagonals(KeyStates& current) const;
    // Bytes consumed by the auto-type byte at the position (0 for a NUL).
    std::uint64_t TypeAutoTypeByte();

    std::int32_t inputMode_ = kModeTranslation;
    bool paused_ = false;
    InfraredLink link_;
    HostKeyMap hostKeyMap_;
    KeyStates previousKeyStates_{};
    std::int32_t romajiLength_ = 0;
    char romajiBuffer_[4] = {};
    bool autoStop_ = false;
    bool autoFire_ = false;
    bool arrowDiagonals_ = false;
    KeyEventQueue queue_;
    ClockTicks heartbeatTime_ = 0;
    bool breakHeld_ = false;
    std::uint64_t autoTypePosition_ = 0;
    std::uint64_t lineWaitMs_ = 0;
    std::vector<std::uint8_t> autoTypeText_;
    ClockTicks lastAutoTypeTime_ = 0;
    KeyStateQuery keyState_;
};

}  // namespace ombrix
