#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "base/clock.h"
#include "irlink/port_names.h"
#include "irlink/serial_device.h"
#include "irlink/serial_port_posix_termios2.h"

namespace ombrix {
namespace {

constexpr std::int64_t kWriteMillisecondsPerByte = 1000;
// A rate the driver reports back this close to the request counts as taken:
// drivers round to their nearest divisor.
constexpr std::uint32_t kRateToleranceDivisor = 50;  // 2 %

std::string SystemText(int error) {
    return std::strerror(error);
}

bool IsHangUp(short revents) {
    return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// "crw-rw----", as ls shows it.
std::string ModeText(mode_t mode) {
    std::string text = S_ISCHR(mode) ? "c" : S_ISBLK(mode) ? "b" : S_ISDIR(mode) ? "d" : "-";
    const mode_t bits[] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    for (int i = 0; i < 9; ++i) text += (mode & bits[i]) ? "rwx"[i % 3] : '-';
    return text;
}

// For a device the user may not open, by its owner, group and mode: join its
// group where the group may read and write it and is not root's; else only
// a udev rule or a new owner helps.
Message PermissionHelp(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return {};
    const passwd* user = getpwuid(st.st_uid);
    const group* grp = getgrgid(st.st_gid);
    const std::string owner = user ? user->pw_name : std::to_string(st.st_uid);
    const std::string groupName = grp ? grp->gr_name : std::to_string(st.st_gid);
    const bool groupMayOpen = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    const MessageId id =
        grp && st.st_gid != 0 && groupMayOpen ? MessageId::PortHelpJoinGroup : MessageId::PortHelpRootOnly;
    return {id, {{"owner", owner}, {"group", groupName}, {"mode", ModeText(st.st_mode)}}};
}

std::string NotSerialReason(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "not a serial device";
    if (S_ISREG(st.st_mode)) return "not a serial device (a plain file)";
    if (S_ISFIFO(st.st_mode)) return "not a serial device (a FIFO)";
    if (S_ISDIR(st.st_mode)) return "not a serial device (a folder)";
    return "not a serial device";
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

Parity ParityOf(tcflag_t cflag) {
    if (!(cflag & PARENB)) return Parity::None;
    if (cflag & CMSPAR) return (cflag & PARODD) ? Parity::Mark : Parity::Space;
    return (cflag & PARODD) ? Parity::Odd : Parity::Even;
}

void ApplyByteSize(termios& t, std::int32_t code) {
    if (code != kByteSize7 && code != kByteSize8) return;
    t.c_cflag = (t.c_cflag & ~CSIZE) | (code == kByteSize7 ? CS7 : CS8);
}

// Linux has no separate 1.5 stop bits: the UART gives 1.5 for two stop bits
// with 5-bit bytes.
void ApplyStopBits(termios& t, std::int32_t code) {
    if (code == kStopBitsOne) t.c_cflag &= ~CSTOPB;
    if (code == kStopBitsOneAndHalf || code == kStopBitsTwo) t.c_cflag |= CSTOPB;
}

void ApplyParity(termios& t, std::int32_t code) {
    switch (code) {
        case kParityNone:
            t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
            break;
        case kParityEven:
            t.c_cflag = (t.c_cflag & ~(PARODD | CMSPAR)) | PARENB;
            break;
        case kParityOdd:
            t.c_cflag = (t.c_cflag & ~CMSPAR) | PARENB | PARODD;
            break;
        case kParityMark:
            t.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case kParitySpace:
            t.c_cflag = (t.c_cflag & ~PARODD) | PARENB | CMSPAR;
            break;
        default:
            break;
    }
}

void ApplyFlowControl(termios& t, std::int32_t code) {
    switch (code) {
        case kFlowNoneLinesOn:
            t.c_cflag &= ~CRTSCTS;
            t.c_iflag &= ~(IXON | IXOFF | IXANY);
            break;
        case kFlowCtsLinesOn:
            t.c_cflag |= CRTSCTS;
            break;
        case kFlowXonXoff:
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
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

bool RateIsClose(std::uint32_t reported, std::uint32_t requested) {
    const std::uint32_t gap = reported > requested ? reported - requested : requested - reported;
    return static_cast<std::uint64_t>(gap) * kRateToleranceDivisor <= requested;
}

IoResult Fault(int error) {
    IoResult r;
    r.fault = true;
    r.faultText = SystemText(error);
    return r;
}

IoResult HangUp() {
    IoResult r;
    r.fault = true;
    r.faultText = "the device hung up";
    return r;
}

class PosixSerialDevice : public SerialDevice {
public:
    PosixSerialDevice(int fd, bool exclusive) : fd_(fd), exclusive_(exclusive) {}
    ~PosixSerialDevice() override {
        // A pty keeps exclusive mode while its other end stays open; only the
        // holder that set it lifts it.
        if (exclusive_) ioctl(fd_, TIOCNXCL);
        close(fd_);
    }
    PosixSerialDevice(const PosixSerialDevice&) = delete;
    PosixSerialDevice& operator=(const PosixSerialDevice&) = delete;

    bool ReadDefaults(LineDefaults* out) override {
        if (tcgetattr(fd_, &settings_) != 0) return false;
        out->byteSize = ByteSizeOf(settings_.c_cflag);
        out->stopBits = (settings_.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
        out->parity = ParityOf(settings_.c_cflag);
        out->bitRate = TermiosReadBitRate(fd_);
        return true;
    }

    void Configure(const LineCodes& codes) override {
        MakeRaw(settings_);
        ApplyByteSize(settings_, codes.byteSize);
        ApplyStopBits(settings_, codes.stopBits);
        ApplyParity(settings_, codes.parity);
        ApplyFlowControl(settings_, codes.flowControl);
        tcsetattr(fd_, TCSANOW, &settings_);
    }

    // A driver may take a rate without error and quietly pick another: only a
    // rate it reports back counts. After a refusal the last taken rate is set
    // again, as the driver may have moved to a fallback of its own.
    bool TryRate(std::uint32_t rate) override {
        if (TermiosWriteBitRate(fd_, rate) && RateIsClose(TermiosReadBitRate(fd_), rate)) {
            acceptedRate_ = rate;
            return true;
        }
        if (acceptedRate_ != 0) TermiosWriteBitRate(fd_, acceptedRate_);
        return false;
    }

    std::uint32_t ReportedRate() override { return TermiosReadBitRate(fd_); }

    // A pty has no modem lines (ENOTTY); the result is not examined.
    void SetModemLine(ModemLine line, bool on) override {
        int bits = line == ModemLine::Dtr ? TIOCM_DTR : TIOCM_RTS;
        ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
    }

    IoResult Read(std::uint8_t* buffer, std::size_t capacity) override {
        for (;;) {
            const ssize_t n = read(fd_, buffer, capacity);
            if (n > 0) {
                IoResult r;
                r.count = static_cast<std::size_t>(n);
                return r;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
            if (n < 0) return Fault(errno);  // EIO, ENXIO, ENODEV: the device is gone
            // End of file on a non-blocking terminal: a hung-up line.
            return CheckLine().fault ? HangUp() : IoResult{};
        }
    }

    IoResult Write(const std::uint8_t* bytes, std::size_t count) override {
        const ClockTicks deadline =
            ClockNow() + static_cast<std::int64_t>(count) * kWriteMillisecondsPerByte * kTicksPerMillisecond;
        IoResult r;
        while (r.count < count) {
            const ssize_t n = write(fd_, bytes + r.count, count - r.count);
            if (n > 0) {
                r.count += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                const std::size_t written = r.count;
                r = Fault(errno);
                r.count = written;
                return r;
            }
            const std::int64_t left = ElapsedMilliseconds(ClockNow(), deadline);
            if (left <= 0) return r;  // timed out: a short count
            pollfd p{fd_, POLLOUT, 0};
            const int ready = poll(&p, 1, static_cast<int>(left < INT_MAX ? left : INT_MAX));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return r;
            if (IsHangUp(p.revents)) {
                const std::size_t written = r.count;
                r = HangUp();
                r.count = written;
                return r;
            }
        }
        return r;
    }

    IoResult CheckLine() override {
        pollfd p{fd_, 0, 0};
        if (poll(&p, 1, 0) == 1 && IsHangUp(p.revents)) return HangUp();
        return {};
    }

    void Drain() override { tcdrain(fd_); }

    std::optional<std::intptr_t> WaitHandle() const override { return fd_; }

private:
    int fd_;
    bool exclusive_;
    termios settings_{};
    std::uint32_t acceptedRate_ = 0;
};

}  // namespace

namespace {

std::string InodeOf(const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

}  // namespace

// A replugged adapter's device node is made anew, under a new inode. A link
// made again (udev's, a simulator's) may get a freed inode number back, so
// the entry, when a link, counts with its change time too; a node's does not,
// as permissions set again (udev re-applying its rules) change it.
std::string SerialDevice::Identity(std::int32_t port) {
    const std::string path = PortDevicePath(port);
    struct stat entry {};
    struct stat node {};
    if (path.empty() || lstat(path.c_str(), &entry) != 0 || stat(path.c_str(), &node) != 0 ||
        !S_ISCHR(node.st_mode))
        return {};
    std::string identity = InodeOf(node);
    identity.append(":").append(std::to_string(node.st_rdev));
    if (S_ISLNK(entry.st_mode)) {
        identity.append(" ").append(InodeOf(entry)).append("@");
        identity.append(std::to_string(entry.st_ctim.tv_sec)).append(".");
        identity.append(std::to_string(entry.st_ctim.tv_nsec));
    }
    return identity;
}

std::string SerialDevice::Describe(std::int32_t port) {
    return "COM" + std::to_string(port) + " (" + DescribePort(port) + ")";
}

std::unique_ptr<SerialDevice> SerialDevice::Open(std::int32_t port, bool polling, std::string* reason,
                                                 Message* help) {
    reason->clear();
    *help = {};
    const std::string path = PortDevicePath(port);
    if (path.empty()) return nullptr;
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        *reason = error == EISDIR ? NotSerialReason(path) : SystemText(error);
        if (error == EACCES) *help = PermissionHelp(path);
        if (error == ENOENT) *help = {MessageId::PortHelpPlugIn, {}};
        if (error == EISDIR) *help = {MessageId::PortHelpNotSerial, {}};
        return nullptr;
    }
    if (!isatty(fd)) {
        *reason = NotSerialReason(path);
        *help = {MessageId::PortHelpNotSerial, {}};
        close(fd);
        return nullptr;
    }
    // Another process holding the port (with flock, as we do) makes it busy.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *reason = "in use by another program";
        close(fd);
        return nullptr;
    }
    // Root passes TIOCEXCL anyway; the flock covers that.
    const bool exclusive = polling && ioctl(fd, TIOCEXCL) == 0;
    return std::make_unique<PosixSerialDevice>(fd, exclusive);
}

}  // namespace ombrix
