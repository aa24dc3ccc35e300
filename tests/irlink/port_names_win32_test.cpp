/*
 * Checks the Win32 path built for port numbers at and just past each limit.
 */
#include <gtest/gtest.h>

#include "irlink/port_names.h"

namespace ombrix {
namespace {

TEST(PortNames, DeviceNamespaceFromTenOn) {
    EXPECT_EQ(PortDevicePath(1), "COM1");
    EXPECT_EQ(PortDevicePath(9), "COM9");
    // CreateFile resolves only COM1 to COM9 as bare names; higher ports need this prefix.
    EXPECT_EQ(PortDevicePath(10), "\\\\.\\COM10");
    EXPECT_EQ(PortDevicePath(31), "\\\\.\\COM31");
    EXPECT_EQ(PortDevicePath(0), "");
    EXPECT_EQ(PortDevicePath(32), "");
}

}  // namespace
}  // namespace ombrix
