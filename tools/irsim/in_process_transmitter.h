#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "irlink/serial_device.h"
#include "tools/irsim/device_dialogue.h"

// The device dialogue behind irlink's SerialDevice, in the program's own
// process (ombrix --demo): the same model as ombrix-irsim's, reached as COMn.
// It runs on the caller's thread, inside the port's reads and writes.
namespace ombrix::irsim {

class InProcessTransmitter {
public:
    explicit InProcessTransmitter(const SimOptions& options = {});
    ~InProcessTransmitter();
    InProcessTransmitter(const InProcessTransmitter&) = delete;
    InProcessTransmitter& operator=(const InProcessTransmitter&) = delete;

    // Makes it the only port there is, at COMn (irlink/in_process_port.h),
    // until destroyed.
    void Attach(std::int32_t port);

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
    bool attached_ = false;
};

}  // namespace ombrix::irsim
