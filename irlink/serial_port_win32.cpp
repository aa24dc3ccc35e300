/*
 * Drives a serial port through the Win32 comm calls on a synchronous handle. Open reads the port's
 * DCB and edits a local copy, which reaches the driver when TrySetRate calls SetCommState, so
 * framing, flow control and rate are applied together. The timeouts set there make ReadFile return
 * at once, which is what lets Read poll, and they bound each write. handle_ owns the handle, and
 * reading, writing and flushing do nothing without it.
 */
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "irlink/port_names.h"
#include "irlink/serial_port.h"

namespace ombrix {

// The destructor closes whatever it holds, so INVALID_HANDLE_VALUE must be ruled out before one is
// built.
struct SerialPort::Handle {
    explicit Handle(HANDLE h) : handle(h) {}
    ~Handle() { CloseHandle(handle); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE handle;
};

namespace {

constexpr DWORD kPollingRates[] = {38400, 57600, 115200, 128000, 256000, 921600, 1280000, 1600000};
constexpr DWORD kReadChunk = 256;
// A device that floods the line must not hold one Read forever.
constexpr std::size_t kMaxReadBytes = 65536;

// The DCB's flag bits (fBinary ... fAbortOnError) as one word.
constexpr std::size_t kFlagWordOffset = offsetof(DCB, BaudRate) + sizeof(DWORD);

// Bit-fields have no address, so the word is copied out by offset: DCBlength and BaudRate take 4
// bytes each, which puts the flags at 8.
DWORD FlagWord(const DCB& dcb) {
    DWORD word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&dcb) + kFlagWordOffset, sizeof word);
    return word;
}

void SetFlagWord(DCB& dcb, DWORD word) {
    std::memcpy(reinterpret_cast<unsigned char*>(&dcb) + kFlagWordOffset, &word, sizeof word);
}

// Share mode 0 makes the opening exclusive: a port that is already open, here or in another
// process, fails. Without FILE_FLAG_OVERLAPPED, reads and writes complete before they return.
HANDLE OpenComm(const std::string& name, DWORD flags) {
    return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
}

void ApplyByteSize(DCB& dcb, std::int32_t code) {
    if (code == 1) dcb.ByteSize = 7;
    if (code == 2) dcb.ByteSize = 8;
}

// Prints the value found before changing it. The codes run one above the Win32 values, so code 3
// stores TWOSTOPBITS, which is 2; other codes keep the port's setting.
void PrintAndApplyStopBits(DCB& dcb, std::int32_t code) {
    switch (dcb.StopBits) {
        case 0:
            std::printf("Default StopBits=1\n");
            break;
        case 1:
            std::printf("Default StopBits=1.5\n");
            break;
        case 2:
            std::printf("Default StopBits=2\n");
            break;
        default:
            break;
    }
    switch (code) {
        case 1:
            dcb.StopBits = ONESTOPBIT;
            break;
        case 2:
            dcb.StopBits = ONE5STOPBITS;
            break;
        case 3:
            dcb.StopBits = TWOSTOPBITS;
            break;
        default:
            break;
    }
}

// Here the codes do not follow the Win32 order: 2 is even and 3 is odd, while Win32 numbers odd 1
// and even 2. A plain subtraction would swap them.
void PrintAndApplyParity(DCB& dcb, std::int32_t code) {
    switch (dcb.Parity) {
        case 0:
            std::printf("Default Parity=None\n");
            break;
        case 1:
            std::printf("Default Parity=Odd\n");
            break;
        case 2:
            std::printf("Default Parity=2\n");
            break;
        case 3:
            std::printf("Default Parity=Mark\n");
            break;
        case 4:
            std::printf("Default Parity=Space\n");
            break;
        default:
            break;
    }
    switch (code) {
        case 1:
            dcb.Parity = NOPARITY;
            break;
        case 2:
            dcb.Parity = EVENPARITY;
            break;
        case 3:
            dcb.Parity = ODDPARITY;
            break;
        case 4:
            dcb.Parity = MARKPARITY;
            break;
        case 5:
            dcb.Parity = SPACEPARITY;
            break;
        default:
            break;
    }
}

// Each case changes only its own bits of the flag word. With code 1, a word of 0x2011 loses 0x2000
// to become 0x0011, then gains 0x1010 to end as 0x1011. Code 1 also clears the 0x4 that code 2
// sets and the 0x300 that code 3 sets.
void ApplyFlowControl(DCB& dcb, std::int32_t code) {
    const DWORD word = FlagWord(dcb);
    switch (code) {
        case 1:
            SetFlagWord(dcb, (word & ~DWORD{0x2324}) | 0x1010);
            break;
        case 2:
            SetFlagWord(dcb, (word & ~DWORD{0x2020}) | 0x1014);
            break;
        case 3:
            SetFlagWord(dcb, word | 0x300);
            break;
        default:
            break;
    }
}

// The rate stays in dcb even when the driver refuses it, and the call submits every other edited
// field as well.
bool TrySetRate(HANDLE h, DCB& dcb, DWORD rate) {
    dcb.BaudRate = rate;
    return SetCommState(h, &dcb) != 0;
}

}  // namespace

SerialPort::SerialPort() = default;

SerialPort::~SerialPort() {
    Close();
}

std::vector<std::int32_t> SerialPort::EnumeratePorts() {
    return FindOpenablePorts(true);
}

std::vector<std::int32_t> SerialPort::FindOpenablePorts(bool report) {
    std::vector<std::int32_t> ports;
    for (std::int32_t n = kFirstPort; n <= kLastPort; ++n) {
        const std::string name = PortDevicePath(n);
        if (report) std::printf("Testing %s\n", name.c_str());
        const HANDLE h = OpenComm(name, 0);
        if (h == INVALID_HANDLE_VALUE) continue;
        if (report) std::printf("Found Port %d.\n", static_cast<int>(n));
        ports.push_back(n);
        // The trial handle has to be closed, or its exclusive opening would block a later Open.
        CloseHandle(h);
    }
    return ports;
}

bool SerialPort::Open(std::int32_t port) {
    Close();
    const std::string name = PortDevicePath(port);
    if (name.empty()) return false;
    const HANDLE h = OpenComm(name, FILE_FLAG_NO_BUFFERING);
    if (h == INVALID_HANDLE_VALUE) return false;
    // Ownership passes to the object before the first call that can fail, so Close is enough to
    // clean up.
    handle_ = std::make_unique<Handle>(h);
    portNumber_ = port;

    DCB dcb{};
    // GetCommState expects the structure's size to be filled in beforehand.
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) {
        Close();
        return false;
    }
    COMMTIMEOUTS timeouts{};
    // MAXDWORD here with both read totals at zero makes ReadFile return immediately with the bytes
    // already received, even if there are none.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    // Allows 1000 ms per byte, so a write of 10 bytes gives up after 10 s.
    timeouts.WriteTotalTimeoutMultiplier = 1000;
    timeouts.WriteTotalTimeoutConstant = 0;
    SetCommTimeouts(h, &timeouts);

    std::printf("Default Bits/Byte=%d\n", static_cast<int>(dcb.ByteSize));
    ApplyByteSize(dcb, byteSizeCode_);
    PrintAndApplyStopBits(dcb, stopBitsCode_);
    PrintAndApplyParity(dcb, parityCode_);
    ApplyFlowControl(dcb, flowControlCode_);
    // Still the rate found on the port, since the functions above leave BaudRate alone.
    std::printf("Default Baud Rate=%d\n", static_cast<int>(dcb.BaudRate));

    if (requestedBitRate_ == 0 || !TrySetRate(h, dcb, requestedBitRate_)) {
        std::printf("Set up for polling-mode.  I need to be fast!\n");
        // Goes through the whole ascending table, so a faster rate replaces each slower one that
        // was accepted.
        for (DWORD rate : kPollingRates) {
            if (!TrySetRate(h, dcb, rate))
                std::printf("Failed to set %d bits-per-second.\n", static_cast<int>(rate));
        }
    }
    // Read back because dcb holds the last rate tried, which may be 1600000 even if that was
    // refused.
    GetCommState(h, &dcb);
    std::printf("Speed set to %d bits-per-second.\n", static_cast<int>(dcb.BaudRate));

    // Drops and raises DTR, then RTS, holding each state for 200 ms.
    EscapeCommFunction(h, CLRDTR);
    ClockDelay(200);
    EscapeCommFunction(h, SETDTR);
    ClockDelay(200);
    EscapeCommFunction(h, CLRRTS);
    ClockDelay(200);
    EscapeCommFunction(h, SETRTS);
    ClockDelay(200);
    return true;
}

void SerialPort::Close() {
    handle_.reset();
    portNumber_ = -1;
}

bool SerialPort::IsOpen() const {
    return handle_ != nullptr;
}

std::vector<std::uint8_t> SerialPort::Read() {
    std::vector<std::uint8_t> bytes;
    if (!handle_) return bytes;
    std::uint8_t chunk[kReadChunk];
    while (bytes.size() < kMaxReadBytes) {
        DWORD got = 0;
        // A failed call and an empty one both end the loop, and what was collected before is still
        // returned.
        if (!ReadFile(handle_->handle, chunk, kReadChunk, &got, nullptr) || got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

std::int32_t SerialPort::Write(std::int32_t count, const std::uint8_t* bytes) {
    if (!handle_ || count <= 0) return 0;
    DWORD written = 0;
    // After a timeout, written holds the part that was sent, so the caller has to compare the
    // result with count.
    WriteFile(handle_->handle, bytes, static_cast<DWORD>(count), &written, nullptr);
    return static_cast<std::int32_t>(written);
}

void SerialPort::Flush() {
    // Waits until the buffered output has been written to the device.
    if (handle_) FlushFileBuffers(handle_->handle);
}

}  // namespace ombrix
