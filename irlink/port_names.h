#pragma once

#include <cstdint>
#include <string>

namespace ombrix {

inline constexpr std::int32_t kFirstPort = 1;
inline constexpr std::int32_t kLastPort = 31;

// What the OS opens for COMn. Windows: "COM9", "\\.\COM10". Linux: the comN
// entry of the ports folder, or the built-in default device when the folder
// is missing or empty. Empty when COMn names nothing (or n is outside 1..31).
std::string PortDevicePath(std::int32_t port);

// What COMn maps to, for people: Linux "path -> target" for a symlink entry
// (else the path); Windows the device the name stands for ("\Device\Serial0"),
// else the name opened. "no device" when COMn names nothing.
std::string DescribePort(std::int32_t port);

// The folder whose comN entries name the ports (Linux); empty on Windows or
// when neither XDG_CONFIG_HOME nor HOME gives one.
std::string PortsFolder();

}  // namespace ombrix
