/*
 * Drives a serial port through a non-blocking termios descriptor. Open locks the device, sets it
 * raw with the chosen framing, settles on a bit rate and pulses the modem lines; from the lock on,
 * handle_ owns the descriptor. Read takes what is pending, while Write waits with poll until a
 * deadline. Rates go through the termios2 helpers instead of termios speed constants, and a rate
 * counts only when the driver reports it back.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "base/clock.h"
#include "irlink/port_names.h"
#include "irlink/serial_port.h"
#include "irlink/serial_port_posix_termios2.h"

namespace ombrix {

// Owns the descriptor. Closing it also drops the flock; exclusive mode is
// cleared first because a pty keeps it while its other end stays open.
struct SerialPort::Handle {
    explicit Handle(int descriptor) : fd(descriptor) {}
    ~Handle() {
        ioctl(fd, TIOCNXCL);
        close(fd);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int fd;
};

namespace {

// Keep these ascending, because Open ends on the last one accepted.
constexpr std::uint32_t kPollingRates[] = {38400, 57600, 115200, 128000, 256000, 921600, 1280000, 1600000};
constexpr std::size_t kReadChunk = 256;
// A device that floods the line must not hold one Read forever.
constexpr std::size_t kMaxReadBytes = 65536;
constexpr std::int64_t kWriteMillisecondsPerByte = 1000;

int OpenDevice(const std::string& path) {
    // O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK lets open
    // return without waiting for a carrier. O_CLOEXEC matters for the lock too: a program started
    // by exec would otherwise inherit the descriptor and keep the flock alive.
    return open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Another process holding the port (with flock, as we do) makes it busy.
bool LockDevice(int fd) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

int ByteSizeOf(tcflag_t cflag) {
    switch (cflag & CSIZE) {
        case CS5:
            return 5;
        case CS6:
            return 6;
        case CS7:
            return 7;
        default:
            return 8;
    }
}

// With CMSPAR set, PARODD no longer selects odd or even but mark or space, so CMSPAR has to be
// tested first.
void PrintDefaults(const termios& t) {
    std::printf("Default Bits/Byte=%d\n", ByteSizeOf(t.c_cflag));
    std::printf((t.c_cflag & CSTOPB) ? "Default StopBits=2\n" : "Default StopBits=1\n");
    if (!(t.c_cflag & PARENB)) {
        std::printf("Default Parity=None\n");
    } else if (t.c_cflag & CMSPAR) {
        std::printf((t.c_cflag & PARODD) ? "Default Parity=Mark\n" : "Default Parity=Space\n");
    } else {
        std::printf((t.c_cflag & PARODD) ? "Default Parity=Odd\n" : "Default Parity=2\n");
    }
}

// Codes other than 1 and 2 keep the size the port had. CSIZE is a field of several bits, so it is
// cleared before the new value goes in.
void ApplyByteSize(termios& t, std::int32_t code) {
    if (code != 1 && code != 2) return;
    t.c_cflag = (t.c_cflag & ~CSIZE) | (code == 1 ? CS7 : CS8);
}

// Linux has no separate 1.5 stop bits: the UART gives 1.5 for two stop bits
// with 5-bit bytes.
void ApplyStopBits(termios& t, std::int32_t code) {
    if (code == 1) t.c_cflag &= ~CSTOPB;
    if (code == 2 || code == 3) t.c_cflag |= CSTOPB;
}

// The codes are 1 none, 2 even, 3 odd, 4 mark and 5 space; others keep the port's parity. Each
// case also clears the bits that would change its meaning, as a leftover PARODD would turn even
// into odd.
void ApplyParity(termios& t, std::int32_t code) {
    switch (code) {
        case 1:
            t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
            break;
        case 2:
            t.c_cflag = (t.c_cflag & ~(PARODD | CMSPAR)) | PARENB;
            break;
        case 3:
            t.c_cflag = (t.c_cflag & ~CMSPAR) | PARENB | PARODD;
            break;
        case 4:
            t.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case 5:
            t.c_cflag = (t.c_cflag & ~PARODD) | PARENB | CMSPAR;
            break;
        default:
            break;
    }
}

// Code 1 clears both kinds of flow control; 2 and 3 only add their own bits, and other codes
// change nothing.
void ApplyFlowControl(termios& t, std::int32_t code) {
    switch (code) {
        case 1:
            t.c_cflag &= ~CRTSCTS;
            t.c_iflag &= ~(IXON | IXOFF | IXANY);
            break;
        case 2:
            t.c_cflag |= CRTSCTS;
            break;
        case 3:
            t.c_iflag |= IXON | IXOFF;
            break;
        default:
            break;
    }
}

// Bytes pass untouched; reads return at once with whatever has arrived.
void MakeRaw(termios& t) {
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    t.c_oflag &= ~OPOST;
    // ICANON must be off for VMIN and VTIME below to take effect.
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL ignores the carrier line and CREAD turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

// A driver may take a rate without error and quietly pick another: only a
// rate it reports back counts as accepted.
bool TrySetRate(int fd, std::uint32_t rate) {
    return TermiosWriteBitRate(fd, rate) && TermiosReadBitRate(fd) == rate;
}

// A pty has no modem lines (ENOTTY); the result is not examined.
void ModemLine(int fd, unsigned long request, int line) {
    int bits = line;
    ioctl(fd, request, &bits);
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
        const std::string path = PortDevicePath(n);
        if (report) std::printf("Testing COM%d (%s)\n", static_cast<int>(n), DescribePort(n).c_str());
        // An empty path means that the number names no device.
        if (path.empty()) continue;
        const int fd = OpenDevice(path);
        if (fd < 0) continue;
        // A flock belongs to one opening of the file, so a port already locked through another
        // descriptor fails here, even within this process. The close below drops the trial lock.
        const bool usable = isatty(fd) && LockDevice(fd);
        close(fd);
        if (usable) {
            if (report) std::printf("Found Port %d.\n", static_cast<int>(n));
            ports.push_back(n);
        }
    }
    return ports;
}

bool SerialPort::Open(std::int32_t port) {
    Close();
    const std::string path = PortDevicePath(port);
    if (path.empty()) return false;
    const int fd = OpenDevice(path);
    if (fd < 0) return false;
    auto handle = std::make_unique<Handle>(fd);
    if (!LockDevice(fd)) return false;
    ioctl(fd, TIOCEXCL);  // root passes it anyway; the flock covers that
    // From here the object owns the descriptor, so a later failure has to go through Close to undo
    // both fields.
    handle_ = std::move(handle);
    portNumber_ = port;

    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        Close();
        return false;
    }
    // Must run before the edits below, which change t in memory; the driver sees none of them
    // until tcsetattr.
    PrintDefaults(t);
    MakeRaw(t);
    ApplyByteSize(t, byteSizeCode_);
    ApplyStopBits(t, stopBitsCode_);
    ApplyParity(t, parityCode_);
    ApplyFlowControl(t, flowControlCode_);
    std::printf("Default Baud Rate=%d\n", static_cast<int>(TermiosReadBitRate(fd)));
    // The rate is set after this call, since t still carries the old speed and would put it back.
    tcsetattr(fd, TCSANOW, &t);

    if (requestedBitRate_ == 0 || !TrySetRate(fd, requestedBitRate_)) {
        std::printf("Set up for polling-mode.  I need to be fast!\n");
        std::uint32_t accepted = 0;
        for (std::uint32_t rate : kPollingRates) {
            // Suppose 921600 is accepted and the driver answers 1280000 with some other rate: the
            // read-back differs, 921600 is written again, and the same happens for 1600000 if it
            // is refused. While accepted is 0 there is nothing to restore.
            if (TrySetRate(fd, rate)) {
                accepted = rate;
                continue;
            }
            std::printf("Failed to set %d bits-per-second.\n", static_cast<int>(rate));
            // The driver may have moved to a fallback rate of its own.
            if (accepted != 0) TermiosWriteBitRate(fd, accepted);
        }
    }
    std::printf("Speed set to %d bits-per-second.\n", static_cast<int>(TermiosReadBitRate(fd)));

    // TIOCMBIC clears and TIOCMBIS sets only the bits passed, so pulsing DTR leaves RTS as it was.
    ModemLine(fd, TIOCMBIC, TIOCM_DTR);
    ClockDelay(200);
    ModemLine(fd, TIOCMBIS, TIOCM_DTR);
    ClockDelay(200);
    ModemLine(fd, TIOCMBIC, TIOCM_RTS);
    ClockDelay(200);
    ModemLine(fd, TIOCMBIS, TIOCM_RTS);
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
        const ssize_t n = read(handle_->fd, chunk, sizeof chunk);
        // A signal interrupted the call before any data came, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // nothing pending (EAGAIN), hang-up (0) or error (EIO)
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

std::int32_t SerialPort::Write(std::int32_t count, const std::uint8_t* bytes) {
    if (!handle_ || count <= 0) return 0;
    const int fd = handle_->fd;
    // One deadline covers the whole call and progress does not extend it: 10 bytes get 10 x 1000
    // ms = 10 s. The int64_t constant makes the product 64 bits wide.
    const ClockTicks deadline = ClockNow() + count * kWriteMillisecondsPerByte * kTicksPerMillisecond;
    std::int32_t written = 0;
    while (written < count) {
        // The driver may take only part of the data, so each pass offers the remainder.
        const ssize_t n = write(fd, bytes + written, static_cast<std::size_t>(count - written));
        if (n > 0) {
            written += static_cast<std::int32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;  // EIO: the device is gone
        const std::int64_t left = ElapsedMilliseconds(ClockNow(), deadline);
        if (left <= 0) break;
        pollfd p{fd, POLLOUT, 0};
        // poll takes an int: 3000000 bytes would allow 3000000000 ms, which is above INT_MAX and
        // has to be capped.
        const int ready = poll(&p, 1, static_cast<int>(left < INT_MAX ? left : INT_MAX));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // timed out
        // poll reports these conditions although only POLLOUT was asked for; without this test the
        // loop could keep retrying a dead line.
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) break;
    }
    return written;
}

void SerialPort::Flush() {
    // tcdrain blocks until all output written so far has been transmitted.
    if (handle_) tcdrain(handle_->fd);
}

}  // namespace ombrix
