#include <cstdio>

#include "irlink/port_names.h"

namespace ombrix {

std::string PortDevicePath(std::int32_t port) {
    if (port < kFirstPort || port > kLastPort) return {};
    char name[16];
    // Numbers from 10 on need the device namespace prefix.
    std::snprintf(name, sizeof name, port < 10 ? "COM%d" : "\\\\.\\COM%d", static_cast<int>(port));
    return name;
}

std::string PortsFolder() {
    return {};
}

}  // namespace ombrix
