#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "irdevice/device_dialogue.h"
#include "irlink/serial_device.h"

// The device dialogue behind irlink's SerialDevice, in the program's own
// process (ombrix --demo): the same model as ombrix-irsim's, opened in place
// of a system port (SerialPort::Open). It runs on the caller's thread, inside
// the port's reads and writes, and must outlive the devices it opened.
namespace ombrix::irsim {

class InProcessTransmitter {
public:
    explicit InProcessTransmitter(const SimOptions& options = {});
    InProcessTransmitter(const InProcessTransmitter&) = delete;
    InProcessTransmitter& operator=(const InProcessTransmitter&) = delete;

    // One open of the port: a device over the one dialogue.
    std::unique_ptr<SerialDevice> OpenDevice();

    // Each key it decodes ("press A", "release LEFT_SHIFT"), and each step
    // the host takes out of order or too soon.
    std::function<void(const std::string&)> onKey;
    std::function<void(const std::string&)> onViolation;

    std::int64_t ViolationCount() const { return violations_; }
    const DeviceDialogue& Dialogue() const { return dialogue_; }

private:
    class Device;

    DeviceDialogue dialogue_;
    std::int64_t violations_ = 0;
};

}  // namespace ombrix::irsim
