/*
 * Checks a SerialPort that has no open device: calls on it are harmless, and a failed Open leaves
 * it closed with port number -1.
 */
#include "irlink/serial_port.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(SerialPort, ClosedPortDoesNothing) {
    SerialPort port;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.PortNumber(), -1);
    const std::uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(port.Write(3, bytes), 0);
    port.Flush();
    EXPECT_TRUE(port.Read().empty());
    port.Close();
    EXPECT_EQ(port.PortNumber(), -1);
}

TEST(SerialPort, PortNumbersOutsideRangeFailCleanly) {
    SerialPort port;
    port.SetBaudRate(380000);
    // Zero, a negative number, 32 and 1000 all lie outside the accepted range.
    for (std::int32_t n : {0, -1, 32, 1000}) {
        EXPECT_FALSE(port.Open(n)) << n;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.PortNumber(), -1);
    }
}

}  // namespace
}  // namespace ombrix
