#include <windows.h>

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

std::string DescribePort(std::int32_t port) {
    if (port < kFirstPort || port > kLastPort) return "no device";
    const std::string dosName = "COM" + std::to_string(port);
    // The first name of the list is the device the DOS name stands for.
    char target[1024] = {};
    if (QueryDosDeviceA(dosName.c_str(), target, sizeof target) == 0 || target[0] == '\0') {
        return PortDevicePath(port);
    }
    return target;
}

std::string PortsFolder() {
    return {};
}

}  // namespace ombrix
