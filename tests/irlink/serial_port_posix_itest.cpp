#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/user_message.h"
#include "irlink/serial_port.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/temp_ports_folder_posix.h"

namespace ombrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The far end of a serial line: the master side of a pty.
class Pty {
public:
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(master_);
        unlockpt(master_);
        char name[128];
        ptsname_r(master_, name, sizeof name);
        device_ = name;
        termios t{};
        tcgetattr(master_, &t);
        cfmakeraw(&t);
        tcsetattr(master_, TCSANOW, &t);
    }
    ~Pty() { Close(); }
    void Close() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    int Fd() const { return master_; }
    const std::string& Device() const { return device_; }
    void Send(const Bytes& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Reads until `count` bytes came or nothing more arrives for a second.
    Bytes Receive(std::size_t count) {
        Bytes out;
        while (out.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) break;
            std::uint8_t chunk[4096];
            const ssize_t n = read(master_, chunk, sizeof chunk);
            if (n <= 0) break;
            out.insert(out.end(), chunk, chunk + n);
        }
        return out;
    }

private:
    int master_ = -1;
    std::string device_;
};

class SerialPortOnPty : public testing::Test {
protected:
    SerialPortOnPty() { std::filesystem::create_symlink(pty.Device(), folder.Entry(3)); }

    bool OpenQuietly(SerialPort& port, std::int32_t n, std::string* console = nullptr) {
        CapturedStdout captured;
        const bool opened = port.Open(n);
        const std::string text = captured.Take();
        if (console) *console = text;
        return opened;
    }

    ScopedManualClock clock;
    TempPortsFolder folder;
    Pty pty;
};

Bytes Pattern(std::size_t size) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return b;
}

TEST_F(SerialPortOnPty, OpensAtTheRequestedRateWithoutWaiting) {
    SerialPort port;
    port.SetBaudRate(380000);
    std::string console;
    const ClockTicks before = ClockNow();
    ASSERT_TRUE(OpenQuietly(port, 3, &console));
    // The modem-line pulses are the link's to time: nothing waits here.
    EXPECT_EQ(ElapsedMilliseconds(before, ClockNow()), 0);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.PortNumber(), 3);
    EXPECT_NE(
        console.find("Default Bits/Byte=8\nDefault StopBits=1\nDefault Parity=None\nDefault Baud Rate="),
        std::string::npos)
        << console;
    EXPECT_NE(console.find("Speed set to 380000 bits-per-second.\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("polling-mode"), std::string::npos) << console;
}

TEST_F(SerialPortOnPty, WithoutRequestedRateTriesTheWholeList) {
    SerialPort port;
    std::string console;
    ASSERT_TRUE(OpenQuietly(port, 3, &console));
    EXPECT_NE(console.find("Set up for polling-mode.  I need to be fast!\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("Failed to set"), std::string::npos) << console;  // a pty takes any rate
    EXPECT_NE(console.find("Speed set to 1600000 bits-per-second.\n"), std::string::npos) << console;
}

TEST_F(SerialPortOnPty, ReadsEverythingPendingAtOnceAndNeverWaits) {
    SerialPort port;
    ASSERT_TRUE(OpenQuietly(port, 3));
    EXPECT_TRUE(port.Read().empty());
    const Bytes sent = Pattern(1000);
    pty.Send(sent);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the pty deliver
    EXPECT_EQ(port.Read(), sent);                                // more than 256 bytes in one call
    EXPECT_TRUE(port.Read().empty());
}

TEST_F(SerialPortOnPty, WriteKeepsGoingUntilEveryByteIsOut) {
    SerialPort port;
    ASSERT_TRUE(OpenQuietly(port, 3));
    const Bytes sent = Pattern(300000);  // far more than the pty buffers: writes come back partial
    Bytes received;
    std::thread reader([&] { received = pty.Receive(sent.size()); });
    EXPECT_EQ(port.Write(static_cast<std::int32_t>(sent.size()), sent.data()),
              static_cast<std::int32_t>(sent.size()));
    port.Flush();
    reader.join();
    EXPECT_EQ(received, sent);
}

TEST_F(SerialPortOnPty, DeviceGoneMidWriteGivesShortCount) {
    SerialPort port;
    ASSERT_TRUE(OpenQuietly(port, 3));
    const Bytes sent = Pattern(300000);
    std::thread unplug([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pty.Close();
    });
    const std::int32_t written = port.Write(static_cast<std::int32_t>(sent.size()), sent.data());
    unplug.join();
    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<std::int32_t>(sent.size()));
    EXPECT_EQ(port.Write(1, sent.data()), 0);
    EXPECT_TRUE(port.Read().empty());
    port.Flush();
}

// A hung-up descriptor polls readable for good: once a read has seen the
// device gone, the port offers nothing to wait on.
TEST_F(SerialPortOnPty, OffersItsDescriptorToWaitOnUntilTheDeviceHangsUp) {
    SerialPort port;
    EXPECT_FALSE(port.WaitHandle().has_value());
    ASSERT_TRUE(OpenQuietly(port, 3));
    ASSERT_TRUE(port.WaitHandle().has_value());
    pollfd p{static_cast<int>(*port.WaitHandle()), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0);
    pty.Send({'C'});
    EXPECT_EQ(poll(&p, 1, 5000), 1);
    EXPECT_EQ(port.Read(), Bytes{'C'});
    EXPECT_TRUE(port.WaitHandle().has_value());  // no data is no hang-up
    pty.Close();
    EXPECT_TRUE(port.Read().empty());
    EXPECT_FALSE(port.WaitHandle().has_value());
    port.Close();
    EXPECT_FALSE(port.WaitHandle().has_value());
}

TEST_F(SerialPortOnPty, BusyMissingAndNonSerialPortsDoNotOpen) {
    std::ofstream(folder.Entry(4)) << "a plain file";
    std::filesystem::create_symlink("/nowhere", folder.Entry(9));
    SerialPort first;
    ASSERT_TRUE(OpenQuietly(first, 3));
    SerialPort second;
    EXPECT_FALSE(OpenQuietly(second, 3));  // held by `first`
    EXPECT_FALSE(OpenQuietly(second, 4));  // not a terminal
    EXPECT_FALSE(OpenQuietly(second, 9));  // dangling entry
    EXPECT_FALSE(OpenQuietly(second, 5));  // no entry at all
    EXPECT_EQ(second.PortNumber(), -1);

    EXPECT_TRUE(OpenQuietly(first, 3));   // reopening closes first, so the lock is free again
    EXPECT_FALSE(OpenQuietly(first, 4));  // a failing open leaves the port closed
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(first.PortNumber(), -1);
    EXPECT_TRUE(OpenQuietly(second, 3));
}

// The look while running opens only ports it has not found before: a known
// one is checked without an open (which would pulse its modem lines), so a
// port someone else holds still counts, and a vanished one drops out.
TEST_F(SerialPortOnPty, TheLookOpensOnlyPortsItDidNotKnow) {
    Pty other;
    std::filesystem::create_symlink(other.Device(), folder.Entry(6));
    std::filesystem::create_symlink("/nowhere", folder.Entry(9));
    std::ofstream(folder.Entry(4)) << "a plain file";
    EXPECT_EQ(SerialPort::LookForPorts({}), (std::vector<std::int32_t>{3, 6}));

    // Both held with an exclusive lock: an open fails, the check does not.
    SerialPort holder3, holder6;
    ASSERT_TRUE(OpenQuietly(holder3, 3));
    ASSERT_TRUE(OpenQuietly(holder6, 6));
    EXPECT_EQ(SerialPort::LookForPorts({3}), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(SerialPort::LookForPorts({3, 6}), (std::vector<std::int32_t>{3, 6}));
    // Known or not, an entry without a device behind it does not count.
    EXPECT_EQ(SerialPort::LookForPorts({3, 4, 6, 9}), (std::vector<std::int32_t>{3, 6}));
    std::filesystem::remove(folder.Entry(6));
    EXPECT_EQ(SerialPort::LookForPorts({3, 6}), (std::vector<std::int32_t>{3}));
}

// A look limited to one port (--port N) tells nothing of the others.
TEST_F(SerialPortOnPty, ALookAtOnePortLeavesTheOthersAlone) {
    std::filesystem::create_symlink("/nowhere", folder.Entry(9));
    SerialPort::OpenReasons reasons;
    CapturedStdout console;
    EXPECT_EQ(SerialPort::LookForPorts({}, &reasons, nullptr, 3), (std::vector<std::int32_t>{3}));
    const std::string first = console.Take();
    EXPECT_EQ(first.find("COM9"), std::string::npos) << first;
    console.Begin();
    EXPECT_EQ(SerialPort::LookForPorts({}, &reasons, nullptr, 9), (std::vector<std::int32_t>{}));
    const std::string second = console.Take();
    EXPECT_NE(second.find("COM9"), std::string::npos) << "told when looked at: " << second;
}

// Points the symlink at `path` to `target` in one step, as udev and the
// simulator do.
void Relink(const std::string& path, const std::string& target) {
    const std::string fresh = path + ".new";
    std::filesystem::create_symlink(target, fresh);
    std::filesystem::rename(fresh, path);
}

// What a look tells of each port it found: the same while the device stays,
// another once the name leads to a device made anew (a link made again, a
// new pty behind it), though the system may give freed inode numbers again;
// nothing for a port not found.
TEST_F(SerialPortOnPty, TheLookTellsADeviceMadeAnewUnderTheSameName) {
    SerialPort::PortIdentities first, again, relinked, replaced, gone;
    EXPECT_EQ(SerialPort::LookForPorts({}, nullptr, &first), (std::vector<std::int32_t>{3}));
    ASSERT_FALSE(first[3].empty());
    EXPECT_EQ(first[5], "");
    SerialPort::LookForPorts({3}, nullptr, &again);
    EXPECT_EQ(again[3], first[3]) << "a look changes nothing";
    SerialPort holder;
    ASSERT_TRUE(OpenQuietly(holder, 3));
    holder.Write(3, Pattern(3).data());
    pty.Receive(3);
    SerialPort::LookForPorts({3}, nullptr, &again);
    EXPECT_EQ(again[3], first[3]) << "nor does traffic";
    holder.Close();
    struct stat st {};
    ASSERT_EQ(stat(pty.Device().c_str(), &st), 0);
    ASSERT_EQ(chmod(pty.Device().c_str(), st.st_mode & 07777), 0);
    SerialPort::LookForPorts({3}, nullptr, &again);
    EXPECT_EQ(again[3], first[3]) << "nor permissions set again (udev applying its rules)";

    Relink(folder.Entry(3), pty.Device());
    SerialPort::LookForPorts({3}, nullptr, &relinked);
    EXPECT_NE(relinked[3], first[3]);
    pty.Close();  // its index is free for the next pty
    Pty fresh;
    Relink(folder.Entry(3), fresh.Device());
    EXPECT_EQ(SerialPort::LookForPorts({3}, nullptr, &replaced), (std::vector<std::int32_t>{3}));
    EXPECT_NE(replaced[3], relinked[3]);
    EXPECT_NE(replaced[3], first[3]);

    Relink(folder.Entry(3), "/nowhere");
    EXPECT_EQ(SerialPort::LookForPorts({3}, nullptr, &gone), (std::vector<std::int32_t>{}));
    EXPECT_EQ(gone[3], "");
}

// Runs the enumeration in a child process as an unprivileged user (the tests
// may run as root, who opens any device) and returns what it printed.
std::string EnumerateAsUnprivilegedUser() {
    int out[2];
    if (pipe(out) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        SerialPort::EnumeratePorts();
        std::fflush(stdout);
        _exit(0);
    }
    close(out[1]);
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return text;
}

// Every entry that does not open says why, in the system's words where it
// has them, and what to do by kind: a device the user may not open by its
// owner, group and mode (join a group that may open it; a device only its
// owner may open needs a udev rule), a file or /dev/null is no serial
// device, a missing device is to be plugged in.
TEST_F(SerialPortOnPty, EveryPortThatDoesNotOpenSaysWhy) {
    Pty forbidden;
    ASSERT_EQ(chmod(forbidden.Device().c_str(), 0660), 0);
    Pty ownerOnly;
    ASSERT_EQ(chmod(ownerOnly.Device().c_str(), 0600), 0);
    std::filesystem::create_symlink(ownerOnly.Device(), folder.Entry(8));
    struct stat ownerOnlyStat {};
    ASSERT_EQ(stat(ownerOnly.Device().c_str(), &ownerOnlyStat), 0);
    const passwd* ownerEntry = getpwuid(ownerOnlyStat.st_uid);
    const group* ownerGroup = getgrgid(ownerOnlyStat.st_gid);
    ASSERT_TRUE(ownerEntry && ownerGroup);
    const std::string ownerName = ownerEntry->pw_name;
    const std::string ownerOnlyOwner = ownerName + ":" + ownerGroup->gr_name;
    // Owned by the group that the help line is to name.
    std::string groupName = "tty";
    if (const group* dialout = getgrnam("dialout")) {
        if (chown(forbidden.Device().c_str(), geteuid(), dialout->gr_gid) == 0) groupName = "dialout";
    }
    std::filesystem::create_symlink(forbidden.Device(), folder.Entry(2));
    std::ofstream(folder.Entry(4)) << "a plain file";
    std::filesystem::create_symlink("/dev/null", folder.Entry(5));
    std::filesystem::create_directory(folder.Entry(6));
    ASSERT_EQ(mkfifo(folder.Entry(7).c_str(), 0666), 0);
    std::filesystem::create_symlink("/nowhere", folder.Entry(9));
    // The child runs as another user: it must reach the folder and the pty.
    for (const std::string& dir : {folder.Root(), folder.Root() + "/ombrix", folder.Ports()})
        chmod(dir.c_str(), 0755);
    for (const std::string& path : {pty.Device(), folder.Entry(4), folder.Entry(7)})
        chmod(path.c_str(), 0666);

    SerialPort holder;
    ASSERT_TRUE(OpenQuietly(holder, 3));
    const std::string busy = EnumerateAsUnprivilegedUser();
    holder.Close();
    const std::string console = EnumerateAsUnprivilegedUser();

    struct Case {
        int port;
        std::string line;
    };
    const std::string notSerial = "Point the entry at the transmitter's serial device.\n";
    const Case cases[] = {
        {2, "Testing COM2 (" + folder.Entry(2) + " -> " + forbidden.Device() + "): Permission denied\n" +
                "The device is " + ownerName + ":" + groupName + " crw-rw----: add your user to the " +
                groupName + " group (sudo usermod -a -G " + groupName + " $USER), then log in again.\n"},
        {4, "Testing COM4 (" + folder.Entry(4) + "): not a serial device (a plain file)\n" + notSerial},
        {5, "Testing COM5 (" + folder.Entry(5) + " -> /dev/null): not a serial device\n" + notSerial},
        {6, "Testing COM6 (" + folder.Entry(6) + "): not a serial device (a folder)\n" + notSerial},
        {7, "Testing COM7 (" + folder.Entry(7) + "): not a serial device (a FIFO)\n" + notSerial},
        {8, "Testing COM8 (" + folder.Entry(8) + " -> " + ownerOnly.Device() + "): Permission denied\n" +
                "Only " + ownerName + " may open it (" + ownerOnlyOwner +
                " crw-------): a udev rule (or its owner) must give it a group such as dialout.\n"},
        {9, "Testing COM9 (" + folder.Entry(9) + " -> /nowhere): No such file or directory\n" +
                "Plug the transmitter in, or fix the entry.\n"},
        {1, "Testing COM1 (no device)\n"},
        {3, "Testing COM3 (" + folder.Entry(3) + " -> " + pty.Device() + ")\nFound Port 3.\n"},
    };
    for (const Case& c : cases) EXPECT_NE(console.find(c.line), std::string::npos) << c.line << console;
    EXPECT_EQ(console.find("Found Port 2."), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = console.find("Testing COM", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 31u);

    const std::string held = "Testing COM3 (" + folder.Entry(3) + " -> " + pty.Device() + "): ";
    EXPECT_NE(busy.find(held), std::string::npos) << busy;
    EXPECT_EQ(busy.find("Found Port"), std::string::npos) << busy;
}

// A refused second open leaves the holder's exclusive mode alone: a plain
// user still cannot open the port behind the holder's back.
TEST_F(SerialPortOnPty, RefusedSecondOpenKeepsTheHoldersExclusiveMode) {
    chmod(pty.Device().c_str(), 0666);
    for (const std::string& dir : {folder.Root(), folder.Root() + "/ombrix", folder.Ports()})
        chmod(dir.c_str(), 0755);
    SerialPort holder;
    ASSERT_TRUE(OpenQuietly(holder, 3));
    SerialPort second;
    EXPECT_FALSE(OpenQuietly(second, 3));
    const std::string console = EnumerateAsUnprivilegedUser();
    EXPECT_NE(console.find("Testing COM3 (" + folder.Entry(3) + " -> " + pty.Device() +
                           "): Device or resource busy"),
              std::string::npos)
        << console;
}

// The look at the ports, once a second, says a port's reason once: again
// only when it changes, on the console and the message line alike, and the
// message line carries the device, the reason and what to do.
TEST_F(SerialPortOnPty, AReasonIsSaidOnceUntilItChanges) {
    std::ofstream(folder.Entry(4)) << "a plain file";
    SerialPort::OpenReasons reasons;
    ClearUserMessage();
    CapturedStdout console;
    SerialPort::LookForPorts({}, &reasons);
    const UserMessage first = LatestUserMessage();
    for (int look = 0; look < 3; ++look) SerialPort::LookForPorts({}, &reasons);
    EXPECT_EQ(LatestUserMessage().serial, first.serial) << "said again at a later look";
    const std::string file = "COM4 (" + folder.Entry(4) +
                             ") does not open: not a serial device (a plain file). " +
                             "Point the entry at the transmitter's serial device.";
    EXPECT_EQ(first.text, file);

    std::filesystem::remove(folder.Entry(4));
    std::filesystem::create_symlink("/nowhere", folder.Entry(4));
    for (int look = 0; look < 3; ++look) SerialPort::LookForPorts({}, &reasons);
    const std::string missing =
        "COM4 (" + folder.Entry(4) +
        " -> /nowhere) does not open: No such file or directory. Plug the transmitter in, "
        "or fix the entry.";
    // The message line names the device behind the entry.
    EXPECT_EQ(LatestUserMessage().text,
              "COM4 (/nowhere) does not open: No such file or directory. Plug the transmitter in, or fix the "
              "entry.");
    const std::string text = console.Take();
    auto count = [&text](const std::string& line) {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size()) ++n;
        return n;
    };
    EXPECT_EQ(count(file), 1u) << text;
    EXPECT_EQ(count(missing), 1u) << text;
    ClearUserMessage();
}

}  // namespace
}  // namespace ombrix
