#pragma once

#include <cstdint>
#include <memory>

#include "irlink/infrared_link.h"
#include "irlink/serial_device.h"

namespace ombrix {

// What the port chooser does with the keyboard's link: connect it to a port
// and watch how it fares.
class PortLink {
public:
    // A new link on `port` (`device`: one in place of the system's COMn).
    virtual bool Connect(std::int32_t port, std::unique_ptr<SerialDevice> device) = 0;
    // No port to connect to.
    virtual void MarkDeviceNotFound() = 0;
    virtual LinkState GetLinkState() const = 0;
    virtual LinkCondition GetLinkCondition() const = 0;
    virtual bool IsLinkPortOpen() const = 0;
    // The port hung up or failed (rather than its device timing out).
    virtual bool LinkPortFailed() const = 0;

protected:
    ~PortLink() = default;
};

}  // namespace ombrix
