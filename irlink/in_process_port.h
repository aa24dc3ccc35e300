#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "irlink/serial_device.h"

// A serial device the process serves itself (the demo transmitter). While
// one is attached it is the only port there is: SerialPort opens, finds and
// names it at its number, and no other port opens.
namespace ombrix {

struct InProcessPort {
    std::int32_t port = 0;
    std::string description;  // as the "Testing" line names it
    std::function<std::unique_ptr<SerialDevice>()> open;
};

void AttachInProcessPort(InProcessPort port);
void DetachInProcessPort();
// The attached port; null when the system's ports are used.
const InProcessPort* AttachedInProcessPort();

}  // namespace ombrix
