#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "irlink/serial_device.h"

namespace ombrix {

// One serial port COMn, opened for non-blocking polling. The open sequence
// runs here over the primitives of the platform's SerialDevice.
class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Why each port did not open when last looked at (indexed by number; ""
    // when it opened or names nothing), so that a reason is told once.
    using OpenReasons = std::vector<std::string>;

    // Port numbers 1..31 that can be opened, ascending, each tried port
    // reported on the console.
    static std::vector<std::int32_t> EnumeratePorts();
    // The same; with `report`, a "Testing" line for each port, with the reason
    // when it does not open, and a "Found Port" line for each that does.
    // `reasons`, when given, keeps the reasons for later looks.
    static std::vector<std::int32_t> FindOpenablePorts(bool report, OpenReasons* reasons = nullptr);
    // What each port found is (SerialDevice::Identity), indexed by number;
    // "" for a port not found or where nothing tells.
    using PortIdentities = std::vector<std::string>;
    // The look while the program runs: the ports of `known` (found by an
    // earlier look) count while they have an identity, any other port when
    // it opens. With `reasons`, a port that does not open for a reason other
    // than the one last told is reported once ("COM3 (...) does not open: ...").
    // With `identities`, what each found port is now. With `only`, that port
    // alone is looked at (no other is opened); 0: every port.
    static std::vector<std::int32_t> LookForPorts(const std::vector<std::int32_t>& known,
                                                  OpenReasons* reasons = nullptr,
                                                  PortIdentities* identities = nullptr,
                                                  std::int32_t only = 0);

    void SetBaudRate(std::uint32_t rate) { requestedBitRate_ = rate; }
    // COMn of the system, or `device` in its place (a device the process
    // serves itself); the same open sequence runs over either.
    bool Open(std::int32_t port, std::unique_ptr<SerialDevice> device = nullptr);
    // The modem-line pulses an open is followed by (DTR low, high, RTS low,
    // high), each held for kModemPulseMs; the caller times them, so that
    // nothing waits inside a call. Sets the line of pulse `step`.
    static constexpr std::size_t kModemPulseCount = 4;
    static constexpr std::int64_t kModemPulseMs = 200;
    void PulseModemLine(std::size_t step);
    void Close();
    bool IsOpen() const;
    std::int32_t PortNumber() const { return portNumber_; }

    // Everything received so far; never waits.
    std::vector<std::uint8_t> Read();
    // Count of bytes the driver reports as written; 0 when closed.
    std::int32_t Write(std::int32_t count, const std::uint8_t* bytes);
    void Flush();
    // What a wait can watch for received bytes and a hang-up (a descriptor on
    // POSIX); none while closed, once failed, or where the platform cannot.
    std::optional<std::intptr_t> WaitHandle() const;

    // A hang-up or error seen by Read, Write or CheckLine since the last Open
    // (the port stays open until closed). The first is printed once.
    bool HasFailed() const { return !faultText_.empty(); }
    const std::string& FaultText() const { return faultText_; }
    // Looks for a hang-up without reading; false when the port has failed.
    bool CheckLine();
    // Why the last Open failed; empty after a successful one.
    const std::string& OpenFailureText() const { return openFailureText_; }
    // Bytes the driver took over the object's life, across every Open.
    std::int64_t TotalBytesWritten() const { return totalBytesWritten_; }

private:
    void NoteFault(const IoResult& result);

    std::unique_ptr<SerialDevice> device_;
    std::int32_t portNumber_ = -1;
    std::uint32_t requestedBitRate_ = 0;
    LineCodes codes_;
    std::string faultText_;
    std::string openFailureText_;
    std::int64_t totalBytesWritten_ = 0;
};

}  // namespace ombrix
