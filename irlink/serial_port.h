#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ombrix {

// One serial port COMn, opened for non-blocking polling. The backend
// (serial_port_win32.cpp or serial_port_posix.cpp) holds the OS handle.
class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Port numbers 1..31 that can be opened, ascending, each tried port
    // reported on the console.
    static std::vector<std::int32_t> EnumeratePorts();
    // The same, reporting the tried ports only when `report` is set.
    static std::vector<std::int32_t> FindOpenablePorts(bool report);

    void SetBaudRate(std::uint32_t rate) { requestedBitRate_ = rate; }
    bool Open(std::int32_t port);
    void Close();
    bool IsOpen() const;
    std::int32_t PortNumber() const { return portNumber_; }

    // Everything received so far; never waits.
    std::vector<std::uint8_t> Read();
    // Count of bytes the driver reports as written; 0 when closed.
    std::int32_t Write(std::int32_t count, const std::uint8_t* bytes);
    void Flush();

private:
    struct Handle;  // backend-specific owner of the OS handle
    std::unique_ptr<Handle> handle_;
    std::int32_t portNumber_ = -1;
    std::uint32_t requestedBitRate_ = 0;
    std::int32_t byteSizeCode_ = 2;
    std::int32_t stopBitsCode_ = 0;
    std::int32_t parityCode_ = 0;
    std::int32_t flowControlCode_ = 1;
};

}  // namespace ombrix
