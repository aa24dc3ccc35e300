/*
 * Gives the panel a read-only view of the keyboard controller through the PanelSource interface.
 * Each getter asks the controller at the moment of the call and no answer is stored here, so two
 * calls can differ if the controller changed in between. The controller is held by const
 * reference, which leaves the panel no way to change it from here.
 */
#pragma once

#include <cstdint>
#include <string>

#include "app/panel/panel_source.h"
#include "keyboard/keyboard_controller.h"

namespace ombrix {

// The keyboard controller as the panel shows it.
class ControllerPanelSource final : public PanelSource {
public:
    // Stores a reference and copies nothing; explicit keeps a controller from being converted to a
    // source unnoticed.
    explicit ControllerPanelSource(const KeyboardController& controller) : controller_(controller) {}

    LinkState GetLinkState() const override { return controller_.GetLinkState(); }
    LinkCondition GetLinkCondition() const override { return controller_.GetLinkCondition(); }
    std::string GetDeviceModel() const override { return controller_.GetDeviceModel(); }
    std::string GetDeviceVersion() const override { return controller_.GetDeviceVersion(); }
    std::int32_t GetInputMode() const override { return controller_.GetInputMode(); }
    std::string GetPendingRomaji() const override { return controller_.GetPendingRomaji(); }
    bool IsKanaLockOn() const override { return controller_.IsKanaLockOn(); }
    bool AnyPadConnected() const override { return controller_.Pads().AnyConnected(); }
    bool IsPaused() const override { return controller_.IsPaused(); }
    bool IsAutoStop() const override { return controller_.IsAutoStop(); }
    bool IsAutoFire() const override { return controller_.IsAutoFire(); }
    bool HasZxcSpaces() const override { return controller_.HasZxcSpaces(); }
    ArrowMapping GetArrowMapping() const override { return controller_.GetArrowMapping(); }
    bool IsAutoTyping() const override { return controller_.IsAutoTyping(); }
    bool IsAutoTypeWaiting() const override { return controller_.IsAutoTypeWaiting(); }
    std::uint32_t AutoTypeRefusals() const override { return controller_.AutoTypeRefusals(); }
    AutoTypeProgress GetAutoTypeProgress() const override { return controller_.GetAutoTypeProgress(); }

private:
    // Not owned: the controller must outlive this object.
    const KeyboardController& controller_;
};

}  // namespace ombrix
