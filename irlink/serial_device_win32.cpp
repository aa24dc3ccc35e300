#include <windows.h>

#include <cstddef>
#include <cstring>

#include "irlink/port_names.h"
#include "irlink/serial_device.h"

namespace ombrix {
namespace {

// Bits of the DCB's flag word (fBinary ... fAbortOnError), by their fields;
// fOutxDsrFlow (0x0008) is left alone by every code.
constexpr DWORD kOutxCtsFlow = 0x0004;
constexpr DWORD kDtrControlEnable = 0x0010;
constexpr DWORD kDtrControlHighBit = 0x0020;  // with the bit above: DTR_CONTROL_HANDSHAKE
constexpr DWORD kOutX = 0x0100;
constexpr DWORD kInX = 0x0200;
constexpr DWORD kRtsControlEnable = 0x1000;
constexpr DWORD kRtsControlHighBit = 0x2000;  // with the bit above: RTS_CONTROL_HANDSHAKE/TOGGLE

// The DCB's flag bits as one word, after BaudRate.
constexpr std::size_t kFlagWordOffset = offsetof(DCB, BaudRate) + sizeof(DWORD);

DWORD FlagWord(const DCB& dcb) {
    DWORD word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&dcb) + kFlagWordOffset, sizeof word);
    return word;
}

void SetFlagWord(DCB& dcb, DWORD word) {
    std::memcpy(reinterpret_cast<unsigned char*>(&dcb) + kFlagWordOffset, &word, sizeof word);
}

// The system's text for an error code, without its line end.
std::string SystemText(DWORD error) {
    char text[512];
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                     error, 0, text, sizeof text, nullptr);
    std::string s(text, n);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    if (s.empty()) s = "error " + std::to_string(static_cast<unsigned long>(error));
    return s;
}

IoResult Fault(DWORD error, std::size_t count = 0) {
    IoResult r;
    r.count = count;
    r.fault = true;
    r.faultText = SystemText(error);
    return r;
}

void ApplyByteSize(DCB& dcb, std::int32_t code) {
    if (code == kByteSize7) dcb.ByteSize = 7;
    if (code == kByteSize8) dcb.ByteSize = 8;
}

void ApplyStopBits(DCB& dcb, std::int32_t code) {
    if (code == kStopBitsOne) dcb.StopBits = ONESTOPBIT;
    if (code == kStopBitsOneAndHalf) dcb.StopBits = ONE5STOPBITS;
    if (code == kStopBitsTwo) dcb.StopBits = TWOSTOPBITS;
}

void ApplyParity(DCB& dcb, std::int32_t code) {
    switch (code) {
        case kParityNone:
            dcb.Parity = NOPARITY;
            break;
        case kParityEven:
            dcb.Parity = EVENPARITY;
            break;
        case kParityOdd:
            dcb.Parity = ODDPARITY;
            break;
        case kParityMark:
            dcb.Parity = MARKPARITY;
            break;
        case kParitySpace:
            dcb.Parity = SPACEPARITY;
            break;
        default:
            break;
    }
}

void ApplyFlowControl(DCB& dcb, std::int32_t code) {
    const DWORD word = FlagWord(dcb);
    switch (code) {
        case kFlowNoneLinesOn:
            SetFlagWord(dcb,
                        (word & ~(kOutxCtsFlow | kDtrControlHighBit | kOutX | kInX | kRtsControlHighBit)) |
                            kDtrControlEnable | kRtsControlEnable);
            break;
        case kFlowCtsLinesOn:
            SetFlagWord(dcb, (word & ~(kDtrControlHighBit | kRtsControlHighBit)) | kDtrControlEnable |
                                 kRtsControlEnable | kOutxCtsFlow);
            break;
        case kFlowXonXoff:
            SetFlagWord(dcb, word | kOutX | kInX);
            break;
        default:
            break;
    }
}

StopBits StopBitsOf(BYTE value) {
    switch (value) {
        case ONESTOPBIT:
            return StopBits::One;
        case ONE5STOPBITS:
            return StopBits::OneAndHalf;
        case TWOSTOPBITS:
            return StopBits::Two;
        default:
            return StopBits::Other;
    }
}

Parity ParityOf(BYTE value) {
    switch (value) {
        case NOPARITY:
            return Parity::None;
        case ODDPARITY:
            return Parity::Odd;
        case EVENPARITY:
            return Parity::Even;
        case MARKPARITY:
            return Parity::Mark;
        case SPACEPARITY:
            return Parity::Space;
        default:
            return Parity::Other;
    }
}

class Win32SerialDevice : public SerialDevice {
public:
    explicit Win32SerialDevice(HANDLE handle) : handle_(handle) { dcb_.DCBlength = sizeof dcb_; }
    ~Win32SerialDevice() override { CloseHandle(handle_); }
    Win32SerialDevice(const Win32SerialDevice&) = delete;
    Win32SerialDevice& operator=(const Win32SerialDevice&) = delete;

    HANDLE Handle() const { return handle_; }

    bool ReadDefaults(LineDefaults* out) override {
        if (!GetCommState(handle_, &dcb_)) return false;
        out->byteSize = dcb_.ByteSize;
        out->stopBits = StopBitsOf(dcb_.StopBits);
        out->parity = ParityOf(dcb_.Parity);
        out->bitRate = dcb_.BaudRate;
        return true;
    }

    // A read returns at once with whatever has arrived; a write may take up
    // to one second per byte. The DCB reaches the driver with each rate.
    void Configure(const LineCodes& codes) override {
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = 0;
        timeouts.ReadTotalTimeoutConstant = 0;
        timeouts.WriteTotalTimeoutMultiplier = 1000;
        timeouts.WriteTotalTimeoutConstant = 0;
        SetCommTimeouts(handle_, &timeouts);
        ApplyByteSize(dcb_, codes.byteSize);
        ApplyStopBits(dcb_, codes.stopBits);
        ApplyParity(dcb_, codes.parity);
        ApplyFlowControl(dcb_, codes.flowControl);
    }

    bool TryRate(std::uint32_t rate) override {
        dcb_.BaudRate = rate;
        return SetCommState(handle_, &dcb_) != 0;
    }

    std::uint32_t ReportedRate() override {
        GetCommState(handle_, &dcb_);
        return dcb_.BaudRate;
    }

    void SetModemLine(ModemLine line, bool on) override {
        const DWORD function = line == ModemLine::Dtr ? (on ? SETDTR : CLRDTR) : (on ? SETRTS : CLRRTS);
        EscapeCommFunction(handle_, function);
    }

    IoResult Read(std::uint8_t* buffer, std::size_t capacity) override {
        DWORD got = 0;
        if (!ReadFile(handle_, buffer, static_cast<DWORD>(capacity), &got, nullptr))
            return Fault(GetLastError());
        IoResult r;
        r.count = got;
        return r;
    }

    IoResult Write(const std::uint8_t* bytes, std::size_t count) override {
        DWORD written = 0;
        if (!WriteFile(handle_, bytes, static_cast<DWORD>(count), &written, nullptr))
            return Fault(GetLastError(), written);
        IoResult r;
        r.count = written;
        return r;
    }

    IoResult CheckLine() override {
        DWORD errors = 0;
        COMSTAT status{};
        if (!ClearCommError(handle_, &errors, &status)) return Fault(GetLastError());
        return {};
    }

    void Drain() override { FlushFileBuffers(handle_); }

    // The port is opened for plain blocking calls, which no wait can watch;
    // the main loop caps its idle waits instead.
    std::optional<std::intptr_t> WaitHandle() const override { return std::nullopt; }

private:
    HANDLE handle_;
    DCB dcb_{};
};

}  // namespace

std::string SerialDevice::Describe(std::int32_t port) {
    return PortDevicePath(port);
}

namespace {

// Windows lists the serial ports present under this key (a USB adapter's
// value goes when it is unplugged), so a look needs to open nothing. The
// value's name is the device ("\Device\Serial0"); empty when COMn is not
// listed.
std::string ListedSerialDevice(std::int32_t port) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return {};
    const std::string wanted = "COM" + std::to_string(port);
    std::string device;
    for (DWORD i = 0; device.empty(); ++i) {
        char name[256];
        DWORD nameLength = sizeof name;
        BYTE data[64];
        DWORD dataLength = sizeof data - 1;
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS)
            break;
        if (type != REG_SZ) continue;
        data[dataLength] = 0;
        if (wanted == reinterpret_cast<const char*>(data))
            device = nameLength > 0 ? std::string(name, nameLength) : std::string("listed");
    }
    RegCloseKey(key);
    return device;
}

// Wine fills that key once at start from its configuration, present device
// or not, and has no other list that follows an unplug.
bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The file an open handle reaches, as Wine tells it: the path behind the
// links (a device on a pty comes back under another name). "opened" where
// it is not told.
std::string FileIdentity(HANDLE h) {
    char path[1024];
    const DWORD length = GetFinalPathNameByHandleA(h, path, sizeof path, FILE_NAME_NORMALIZED);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string("opened");
}

}  // namespace

// Under Wine the port is opened, as no list there shows an unplug.
std::string SerialDevice::Identity(std::int32_t port) {
    static const bool underWine = RunningUnderWine();
    if (!underWine) return ListedSerialDevice(port);
    std::string reason;
    Message help;
    const std::unique_ptr<SerialDevice> device = Open(port, false, &reason, &help);
    return device ? FileIdentity(static_cast<const Win32SerialDevice&>(*device).Handle()) : std::string();
}

std::unique_ptr<SerialDevice> SerialDevice::Open(std::int32_t port, bool polling, std::string* reason,
                                                 Message* help) {
    reason->clear();
    *help = {};
    const std::string name = PortDevicePath(port);
    if (name.empty()) return nullptr;
    const HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 polling ? FILE_FLAG_NO_BUFFERING : 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A name that stands for a folder (as Wine's port table can map it) is
        // refused with "access denied", which would read as a port held by
        // another program.
        const DWORD attributes = GetFileAttributesA(name.c_str());
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        *reason = error == ERROR_ACCESS_DENIED && folder ? "not a serial port (a folder)" : SystemText(error);
        return nullptr;
    }
    // A name that opens but is no working serial port (a device gone while
    // still mapped, a serial name without hardware behind it) does not count.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) {
        *reason = SystemText(GetLastError());
        CloseHandle(h);
        return nullptr;
    }
    return std::make_unique<Win32SerialDevice>(h);
}

}  // namespace ombrix
