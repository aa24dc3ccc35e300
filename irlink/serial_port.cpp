/*
 * Finds the serial ports that open, brings one of them up and moves bytes over it, with the system
 * calls left to SerialDevice. A search and an open both end in SerialDevice::Open, whose reason
 * and help text become the console and message line reports. SerialPort::Open then reads the
 * driver's settings, applies the codes and settles the rate, in that order. The first fault is
 * latched by NoteFault: from then on Read, Write, Flush and WaitHandle leave the device alone
 * until another Open clears the fault text.
 */
#include "irlink/serial_port.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/clock.h"
#include "base/language.h"
#include "base/user_message.h"
#include "irlink/port_names.h"

namespace ombrix {
namespace {

// Ascending order matters: Open tries every entry, so the last one the driver takes, the highest,
// stays in force. A driver that takes nothing above 115200 ends at 115200.
constexpr std::uint32_t kPollingRates[] = {38400, 57600, 115200, 128000, 256000, 921600, 1280000, 1600000};
constexpr std::size_t kReadChunk = 256;
// A device that floods the line must not hold one Read forever.
constexpr std::size_t kMaxReadBytes = 65536;

struct ModemStep {
    ModemLine line;
    bool on;
};

// DTR low, high, RTS low, high.
constexpr ModemStep kModemPulses[SerialPort::kModemPulseCount] = {
    {ModemLine::Dtr, false}, {ModemLine::Dtr, true}, {ModemLine::Rts, false}, {ModemLine::Rts, true}};

void PrintDefaults(const LineDefaults& d) {
    std::printf("Default Bits/Byte=%d\n", d.byteSize);
    switch (d.stopBits) {
        case StopBits::One:
            std::printf("Default StopBits=1\n");
            break;
        case StopBits::OneAndHalf:
            std::printf("Default StopBits=1.5\n");
            break;
        case StopBits::Two:
            std::printf("Default StopBits=2\n");
            break;
        case StopBits::Other:
            break;
    }
    switch (d.parity) {
        case Parity::None:
            std::printf("Default Parity=None\n");
            break;
        case Parity::Odd:
            std::printf("Default Parity=Odd\n");
            break;
        case Parity::Even:
            std::printf("Default Parity=2\n");
            break;
        case Parity::Mark:
            std::printf("Default Parity=Mark\n");
            break;
        case Parity::Space:
            std::printf("Default Parity=Space\n");
            break;
        case Parity::Other:
            break;
    }
}

void PrintHelp(const Message& help) {
    if (help.id != MessageId::Count) std::printf("%s\n", help.Text(DisplayLanguage()).c_str());
}

// On the message line, the device behind a ports-folder entry stands for
// both: "COM4 (/dev/ttyUSB0)" for "COM4 (.../ports/com4 -> /dev/ttyUSB0)".
std::string PanelName(const std::string& device) {
    // For "COM3 (com3 -> /dev/ttyUSB0)" the parenthesis mark is at 4 and the arrow at 10. The tail
    // from 14 brings its own closing parenthesis, which gives "COM3 (/dev/ttyUSB0)". A name
    // without both marks in this order is returned unchanged.
    const std::size_t arrow = device.find(" -> ");
    const std::size_t open = device.find(" (");
    if (arrow == std::string::npos || open == std::string::npos || open > arrow) return device;
    return device.substr(0, open) + " (" + device.substr(arrow + 4);
}

// A port that would not open: the port with the device behind it, the reason
// and what to do, on the console and the message line alike.
void ReportOpenFailure(const std::string& device, const std::string& reason, const Message& help,
                       bool onPanelOnly) {
    const bool helps = help.id != MessageId::Count;
    const MessageArgs args = {{"port", device, PanelName(device)}, {"reason", reason}, {"help", help}};
    const MessageId id = helps ? MessageId::PortDoesNotOpenHelp : MessageId::PortDoesNotOpen;
    if (onPanelOnly) {
        ReportOnPanel(id, args);
    } else {
        Report(id, args);
    }
}

// Keeps the reason a port did not open; true when it differs from the last.
bool NoteReason(SerialPort::OpenReasons& reasons, std::int32_t port, const std::string& reason) {
    // The list is indexed by port number and grows on demand: noting port 3 in an empty list makes
    // four entries. New entries are empty, so a port that opens at its first look counts as
    // unchanged.
    if (reasons.size() <= static_cast<std::size_t>(port)) reasons.resize(static_cast<std::size_t>(port) + 1);
    std::string& last = reasons[static_cast<std::size_t>(port)];
    if (last == reason) return false;
    last = reason;
    return true;
}

}  // namespace

SerialPort::SerialPort() = default;

SerialPort::~SerialPort() {
    Close();
}

std::vector<std::int32_t> SerialPort::EnumeratePorts() {
    return FindOpenablePorts(true);
}

std::vector<std::int32_t> SerialPort::FindOpenablePorts(bool report, OpenReasons* reasons) {
    // The quiet look treats no port as known, so each one is probed by opening it; `reasons` is
    // not filled on this path.
    if (!report) return LookForPorts({}, nullptr);
    std::vector<std::int32_t> ports;
    for (std::int32_t n = kFirstPort; n <= kLastPort; ++n) {
        std::string reason;
        Message help;
        // The probe is a temporary, so the port is closed again before the next statement runs.
        const bool opens = SerialDevice::Open(n, false, &reason, &help) != nullptr;
        const std::string name = SerialDevice::Describe(n);
        if (opens || reason.empty()) {
            std::printf("Testing %s\n", name.c_str());
        } else {
            std::printf("Testing %s: %s\n", name.c_str(), reason.c_str());
            PrintHelp(help);
            ReportOpenFailure(name, reason, help, true);
        }
        // The result is not needed, as the failure has just been reported; storing it lets a later
        // look with the same list stay silent about an unchanged reason.
        if (reasons) NoteReason(*reasons, n, reason);
        if (opens) {
            std::printf("Found Port %d.\n", static_cast<int>(n));
            ports.push_back(n);
        }
    }
    return ports;
}

std::vector<std::int32_t> SerialPort::LookForPorts(const std::vector<std::int32_t>& known,
                                                   OpenReasons* reasons, PortIdentities* identities,
                                                   std::int32_t only) {
    std::vector<std::int32_t> ports;
    // Indexed by port number, hence the extra slot for 0. Ports passed over because of `only` end
    // up with an empty identity.
    if (identities) identities->assign(static_cast<std::size_t>(kLastPort) + 1, std::string());
    for (std::int32_t n = kFirstPort; n <= kLastPort; ++n) {
        if (only != 0 && n != only) continue;
        std::string reason, identity;
        Message help;
        const bool wasThere = std::find(known.begin(), known.end(), n) != known.end();
        bool there = false;
        // A known port is judged by its identity, not by a probe, which could fail just because
        // the port is in use and could reset the device.
        if (wasThere) {
            identity = SerialDevice::Identity(n);
            there = !identity.empty();
        } else {
            there = SerialDevice::Open(n, false, &reason, &help) != nullptr;
            if (there && identities) identity = SerialDevice::Identity(n);
        }
        if (there) ports.push_back(n);
        if (identities) (*identities)[static_cast<std::size_t>(n)] = identity;
        // A known port was not probed here, so its empty reason says nothing and must not
        // overwrite the noted one.
        if (!reasons || wasThere) continue;
        // NoteReason has to run first, even for an empty reason: a port that opens clears its
        // entry, so the same failure later is reported anew.
        if (NoteReason(*reasons, n, reason) && !reason.empty()) {
            ReportOpenFailure(SerialDevice::Describe(n), reason, help, false);
        }
    }
    return ports;
}

bool SerialPort::Open(std::int32_t port, std::unique_ptr<SerialDevice> device) {
    // The old device must go first: ports are held exclusively, so opening the same one again
    // would otherwise fail.
    Close();
    Message help;
    // Taken before the move below empties `device`. For a device handed in, the port number serves
    // only as a label.
    const bool own = device != nullptr;
    device_ = own ? std::move(device) : SerialDevice::Open(port, true, &openFailureText_, &help);
    const auto describe = [&] { return own ? "COM" + std::to_string(port) : SerialDevice::Describe(port); };
    if (!device_) {
        if (!openFailureText_.empty()) {
            ReportOpenFailure(describe(), openFailureText_, help, false);
        }
        return false;
    }
    openFailureText_.clear();
    faultText_.clear();
    portNumber_ = port;

    LineDefaults defaults;
    if (!device_->ReadDefaults(&defaults)) {
        openFailureText_ = "its settings cannot be read";
        ReportOpenFailure(describe(), openFailureText_, {}, false);
        Close();
        return false;
    }
    // Configure edits the settings that ReadDefaults stored in the device, so it cannot come
    // earlier.
    device_->Configure(codes_);
    PrintDefaults(defaults);
    std::printf("Default Baud Rate=%d\n", static_cast<int>(defaults.bitRate));

    if (requestedBitRate_ == 0 || !device_->TryRate(requestedBitRate_)) {
        std::printf("Set up for polling-mode.  I need to be fast!\n");
        // There is no break on success; the loop climbs to the highest accepted rate.
        for (std::uint32_t rate : kPollingRates) {
            if (!device_->TryRate(rate))
                std::printf("Failed to set %d bits-per-second.\n", static_cast<int>(rate));
        }
    }
    std::printf("Speed set to %d bits-per-second.\n", static_cast<int>(device_->ReportedRate()));
    return true;
}

void SerialPort::PulseModemLine(std::size_t step) {
    if (!device_ || step >= kModemPulseCount) return;
    device_->SetModemLine(kModemPulses[step].line, kModemPulses[step].on);
}

// Destroying the device closes its handle. The failure and fault texts survive, so they can still
// be read afterwards.
void SerialPort::Close() {
    device_.reset();
    portNumber_ = -1;
}

bool SerialPort::IsOpen() const {
    return device_ != nullptr;
}

void SerialPort::NoteFault(const IoResult& result) {
    // Callers may pass any result; only the first fault is recorded and reported.
    if (!result.fault || HasFailed()) return;
    faultText_ = result.faultText.empty() ? "device error" : result.faultText;
    Report(MessageId::PortFailed, {{"port", std::to_string(portNumber_)}, {"reason", faultText_}});
}

std::vector<std::uint8_t> SerialPort::Read() {
    std::vector<std::uint8_t> bytes;
    if (!device_ || HasFailed()) return bytes;
    std::uint8_t chunk[kReadChunk];
    // The cap is checked between chunks, so a result can pass it by up to 255 bytes (65535 + 256 =
    // 65791).
    while (bytes.size() < kMaxReadBytes) {
        const IoResult r = device_->Read(chunk, sizeof chunk);
        // Appended before the fault check, so bytes that came with a fault are kept.
        bytes.insert(bytes.end(), chunk, chunk + r.count);
        if (r.fault) {
            NoteFault(r);
            break;
        }
        if (r.count == 0) break;
    }
    return bytes;
}

std::int32_t SerialPort::Write(std::int32_t count, const std::uint8_t* bytes) {
    if (!device_ || count <= 0 || HasFailed()) return 0;
    const IoResult r = device_->Write(bytes, static_cast<std::size_t>(count));
    NoteFault(r);
    // Bytes sent before a fault or time-out still count: if 4 of 10 went out, the total grows by 4
    // and 4 is returned.
    totalBytesWritten_ += static_cast<std::int64_t>(r.count);
    return static_cast<std::int32_t>(r.count);
}

void SerialPort::Flush() {
    if (device_ && !HasFailed()) device_->Drain();
}

std::optional<std::intptr_t> SerialPort::WaitHandle() const {
    // A hung-up handle polls as ready every time, so handing it out would keep a waiting loop
    // spinning.
    if (!device_ || HasFailed()) return std::nullopt;
    return device_->WaitHandle();
}

bool SerialPort::CheckLine() {
    if (!device_) return false;
    if (!HasFailed()) NoteFault(device_->CheckLine());
    return !HasFailed();
}

}  // namespace ombrix
