// The device model behind the program's own SerialPort, opened in place of a
// system port: as strict as on a pty.
#include "irdevice/in_process_transmitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/serial_port.h"
#include "tests/support/captured_stdout.h"

namespace ombrix::irsim {
namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The length comes from the string and not from a terminator, so zero bytes are sent too.
void Write(SerialPort& port, const std::string& bytes) {
    port.Write(static_cast<std::int32_t>(bytes.size()), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

TEST(InProcessTransmitter, JudgesTheHostAsOnAPty) {
    // Time moves just where the test advances it, so each pause the device judges is exact.
    ScopedManualClock clock;
    CapturedStdout console;
    InProcessTransmitter device;
    std::vector<std::string> keys;
    std::string violations;
    device.onKey = [&](const std::string& line) { keys.push_back(line); };
    device.onViolation = [&](const std::string& text) { violations += text + "\n"; };
    SerialPort port;
    ASSERT_TRUE(port.Open(4, device.OpenDevice()));
    EXPECT_EQ(port.PortNumber(), 4);
    Write(port, std::string(5, '\0'));
    // The pauses are those the link itself keeps: 301 ms after the wake-up zeros and after the
    // model reply, 251 ms before each configuration command.
    clock->AdvanceMilliseconds(301);
    Write(port, "R");
    EXPECT_EQ(Text(port.Read()), "OK");
    Write(port, "V");
    EXPECT_EQ(Text(port.Read()), "A277");
    clock->AdvanceMilliseconds(301);
    Write(port, "S");
    EXPECT_EQ(Text(port.Read()), "S77");
    // The explicit length keeps the 0x00; built from the bare literal, the string would end after
    // 0x05.
    for (const std::string& command : {std::string("\x05\x00", 2), std::string("$"), std::string("%")}) {
        clock->AdvanceMilliseconds(251);
        Write(port, command);
    }
    const std::string press("\x81\x55\x55\x52\x2b", 5), release("\x81\x25\x55\x52\x2b", 5);
    Write(port, press);
    EXPECT_EQ(violations, "");
    // Reading is what frees the host to send again, not the passing of time or the reply being
    // ready. The early code is still decoded and answered, hence two keys and "CC" beside one
    // violation.
    Write(port, release);  // its "C" was due, but not yet read
    EXPECT_EQ(violations, "packed code before the previous one's C\n");
    EXPECT_EQ(Text(port.Read()), "CC");
    EXPECT_EQ(keys, (std::vector<std::string>{"press BREAK", "release BREAK"}));
    EXPECT_EQ(device.ViolationCount(), 1);
}

}  // namespace
}  // namespace ombrix::irsim
