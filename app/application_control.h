#pragma once

#include <vector>

#include "app/control/control_target.h"
#include "keyboard/fm77av_key.h"

namespace ombrix {

class Application;

// The Application as the control socket drives it: each request does what
// the panel's row for it does.
class ApplicationControl : public ControlTarget {
public:
    explicit ApplicationControl(Application& app) : app_(app) {}

    ControlStatus Status() const override;
    void StartTyping(std::vector<std::uint8_t> bytes, const TypingPace& pace, const std::string& name,
                     std::uint64_t fromLine) override;
    bool IsTyping() const override;
    std::uint32_t TypingEndings() const override;
    bool LastTypingStopped() const override;
    std::uint64_t TypingLine() const override;
    bool KeysPending() const override;
    std::int32_t TypingPercent() const override;
    std::int64_t TypingMsLeft() const override;
    void StopTyping() override;
    ControlRefusal Key(Fm77avKey key, ControlKeyAction action) override;
    void SetMode(std::int32_t mode) override;
    void SetOption(ControlOption option, bool on) override;
    void SetArrows(std::int32_t arrows) override;
    ControlRefusal ChoosePort(std::int32_t port) override;
    std::string Learn(bool on, std::optional<Fm77avKey> mapNext) override;
    void Exit() override;
    bool KanaLockOn() const override;

private:
    bool LinkTakesKeys() const;

    Application& app_;
    std::vector<Fm77avKey> held_;  // pressed by `key down`, not yet released
};

}  // namespace ombrix
