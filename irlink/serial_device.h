#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/message_table.h"

// The per-OS primitives beneath SerialPort (serial_device_posix.cpp,
// serial_device_win32.cpp). SerialPort runs the open sequence, the rate
// fallback, the line pulses and the read loop over them once for both.
namespace ombrix {

enum class StopBits { One, OneAndHalf, Two, Other };
enum class Parity { None, Odd, Even, Mark, Space, Other };
enum class ModemLine { Dtr, Rts };

// The driver's settings as found at open.
struct LineDefaults {
    int byteSize = 8;
    StopBits stopBits = StopBits::Other;
    Parity parity = Parity::Other;
    std::uint32_t bitRate = 0;
};

// SerialPort's setting codes; a value without a name keeps the driver's setting.
enum ByteSizeCode : std::int32_t { kByteSize7 = 1, kByteSize8 = 2 };
enum StopBitsCode : std::int32_t { kStopBitsOne = 1, kStopBitsOneAndHalf = 2, kStopBitsTwo = 3 };
enum ParityCode : std::int32_t {
    kParityNone = 1,
    kParityEven = 2,
    kParityOdd = 3,
    kParityMark = 4,
    kParitySpace = 5
};
enum FlowControlCode : std::int32_t {
    kFlowNoneLinesOn = 1,  // no flow control; DTR and RTS on
    kFlowCtsLinesOn = 2,   // CTS output flow control; DTR and RTS on
    kFlowXonXoff = 3,      // XON/XOFF both ways
};

struct LineCodes {
    std::int32_t byteSize = kByteSize8;
    std::int32_t stopBits = 0;
    std::int32_t parity = 0;
    std::int32_t flowControl = kFlowNoneLinesOn;
};

// What one read or write call did. A fault means the device hung up or
// failed; the text is the system's own.
struct IoResult {
    std::size_t count = 0;
    bool fault = false;
    std::string faultText;
};

// One open serial device. Every call returns at once except Write (bounded by
// a time-out of one second per byte) and Drain.
class SerialDevice {
public:
    // COMn for exclusive use. `polling`: the handle the port keeps (Open);
    // otherwise a probe that is closed again at once (enumeration). Null, with
    // the system's reason and what the user can do (none: id Count), when it
    // does not open.
    static std::unique_ptr<SerialDevice> Open(std::int32_t port, bool polling, std::string* reason,
                                              Message* help);
    // What tells the device now behind COMn, found before, from one that went
    // away and came back under the same name; empty when COMn is not there.
    // Read without opening where the platform allows: an open raises DTR and
    // RTS, which resets some devices (a microcontroller board on the port
    // would restart each look). Linux: the device node's inode, and the
    // entry's with its change time when a link (a replugged adapter gets a
    // new node, a recreated link a new entry). Windows: the device name its list of present serial ports
    // gives, which a replug may keep. Wine lists every configured port whether
    // a device is there or not, so there the port is opened and the path
    // behind its links tells (a device node of the same name made anew, as
    // a replugged adapter's, does not show there).
    static std::string Identity(std::int32_t port);
    // The port as the "Testing" line names it: "COM3 (com3 -> /dev/ttyUSB0)".
    static std::string Describe(std::int32_t port);

    virtual ~SerialDevice() = default;

    // The driver's current settings; false aborts the open.
    virtual bool ReadDefaults(LineDefaults* out) = 0;
    // Non-blocking reads, the write time-out and the codes; what reaches the
    // driver only with a rate is applied by the next TryRate.
    virtual void Configure(const LineCodes& codes) = 0;
    // True when the driver took `rate` (on Linux: reports back within 2 %).
    virtual bool TryRate(std::uint32_t rate) = 0;
    virtual std::uint32_t ReportedRate() = 0;
    virtual void SetModemLine(ModemLine line, bool on) = 0;

    virtual IoResult Read(std::uint8_t* buffer, std::size_t capacity) = 0;
    virtual IoResult Write(const std::uint8_t* bytes, std::size_t count) = 0;
    // A fault that shows without reading or writing (a hang-up); count is 0.
    virtual IoResult CheckLine() = 0;
    virtual void Drain() = 0;
    // What a wait can watch for received bytes and a hang-up, if anything.
    virtual std::optional<std::intptr_t> WaitHandle() const = 0;
};

}  // namespace ombrix
