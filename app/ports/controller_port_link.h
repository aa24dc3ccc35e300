/*
 * Forwards each PortLink call unchanged to a KeyboardController, so code written against the
 * interface can drive the controller's link; the adapter keeps no link state of its own.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "app/ports/port_link.h"
#include "keyboard/keyboard_controller.h"

namespace ombrix {

// The keyboard controller's link as the port chooser drives it.
class ControllerPortLink final : public PortLink {
public:
    explicit ControllerPortLink(KeyboardController& controller) : controller_(controller) {}

    // Ownership of the device passes through to the controller; a null pointer is handed on as it
    // is.
    bool Connect(std::int32_t port, std::unique_ptr<SerialDevice> device) override {
        return controller_.Connect(port, std::move(device));
    }
    void MarkDeviceNotFound() override { controller_.MarkDeviceNotFound(); }
    LinkState GetLinkState() const override { return controller_.GetLinkState(); }
    LinkCondition GetLinkCondition() const override { return controller_.GetLinkCondition(); }
    bool IsLinkPortOpen() const override { return controller_.IsLinkPortOpen(); }
    bool LinkPortFailed() const override { return controller_.LinkPortFailed(); }

private:
    // Not owned: the controller must outlive this adapter.
    KeyboardController& controller_;
};

}  // namespace ombrix
