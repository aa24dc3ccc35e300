/*
 * Plays the transmitter at the far end of a pseudo-terminal that the host reaches through
 * symlinks. A poll turn reads the host's bytes, hands them to the dialogue and writes the replies
 * that have fallen due; the dialogue reports keys, steps and violations back through callbacks.
 * Polling is done by the caller or by a background thread, with one mutex guarding the shared
 * state. Open comes first, then the links, then Start. On a hangup the links point to a path that
 * does not exist, and on return they lead to a new pty.
 */
#include "tools/irsim/virtual_transmitter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "irlink/port_names.h"

namespace ombrix::irsim {
namespace {

constexpr std::size_t kMaxOutputBytes = 1 << 20;  // replies the host has not read yet
// Applies separately to events, steps and violations; later entries still reach the callbacks.
constexpr std::size_t kMaxHistory = 100000;

std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Creates one level after another: "/a/b" makes "/a", then "/a/b". Starting at index 1 skips the
// leading slash, and a level that exists already is no error.
bool MakeFolders(const std::string& path, std::string* error) {
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = Errno(("cannot create " + part).c_str());
            return false;
        }
    }
    return true;
}

// Empty when the path is missing or is no symlink. readlink adds no terminating zero, so the
// length comes from its result.
std::string LinkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Points the symlink at `path` to `target` in one step: a look at the
// folder meanwhile finds the old entry or the new one, never none (an
// empty ports folder would mean the built-in device names).
bool RepointLink(const std::string& path, const std::string& target) {
    // The new link is made beside the old one because rename replaces an entry atomically only
    // within one file system. A leftover from an earlier attempt is removed first, as symlink
    // refuses an existing name.
    const std::string fresh = path + ".irsim-new";
    unlink(fresh.c_str());
    if (symlink(target.c_str(), fresh.c_str()) != 0) return false;
    if (rename(fresh.c_str(), path.c_str()) != 0) {
        unlink(fresh.c_str());
        return false;
    }
    return true;
}

}  // namespace

// options_ must be declared before dialogue_, which is initialised from it. The callbacks capture
// this, so the object has to stay where it is.
VirtualTransmitter::VirtualTransmitter(SimOptions options)
    : options_(std::move(options)), dialogue_(options_, options_) {
    dialogue_.onKey = [this](ClockTicks t, const KeyEvent& event, const char* form) { Key(t, event, form); };
    dialogue_.onStep = [this](ClockTicks t, const std::string& text) { Step(t, text); };
    dialogue_.onViolation = [this](ClockTicks t, const std::string& text) { Violation(t, text); };
}

// The order matters: the thread ends before its descriptors close, and the links go while the pty
// is still open, so that they do not lead to another process's pty that was given the same name.
VirtualTransmitter::~VirtualTransmitter() {
    Stop();
    RemoveLinks();
    if (slaveHold_ >= 0) close(slaveHold_);
    if (formerSlave_ >= 0) close(formerSlave_);
    if (master_ >= 0) close(master_);
}

// start_ is the zero of the times in events and notes; it stays the same when the device vanishes
// and returns.
bool VirtualTransmitter::Open(std::string* error) {
    start_ = now();
    lastEmptyRead_ = start_;
    return OpenPty(error);
}

// On failure, descriptors opened so far stay in the members, for HangupLocked or the destructor to
// close. The non-blocking master is what lets the read loop in PollLocked end once the input is
// used up.
bool VirtualTransmitter::OpenPty(std::string* error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) {
        *error = Errno("posix_openpt");
        return false;
    }
    char name[128];
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0) {
        *error = Errno("pty set-up");
        return false;
    }
    devicePath_ = name;
    // Settings made on the master apply to the host's end: raw bytes, no echo.
    termios t{};
    if (tcgetattr(master_, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(master_, TCSANOW, &t);
    }
    // Holding the host's end open keeps the pty alive between host connections; without it, on
    // Linux, reads on the master fail whenever no host has the port open.
    slaveHold_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slaveHold_ < 0) {
        *error = Errno(("cannot open " + devicePath_).c_str());
        return false;
    }
    return true;
}

// Needs Open first, for devicePath_. links_ is changed without the mutex, so links are to be made
// before Start. `existed` tells a name already in use from other failures.
bool VirtualTransmitter::CreateLink(const std::string& path, std::string* error, bool replace,
                                    bool* existed) {
    if (existed) *existed = false;
    std::string replaced;
    struct stat st;
    // lstat looks at the link itself, so a dangling symlink counts as existing too.
    if (lstat(path.c_str(), &st) == 0) {
        if (existed) *existed = true;
        if (!S_ISLNK(st.st_mode)) {
            *error = path + " exists and is not a symlink; not touching it";
            return false;
        }
        // Read before the unlink below: it is put back if the new link fails, and otherwise by
        // RemoveLinks.
        replaced = LinkTarget(path);
        if (!replace) {
            *error = path + " exists (-> " + replaced +
                     "); not touching it (--replace puts the simulator there " + "until it stops)";
            return false;
        }
        if (unlink(path.c_str()) != 0) {
            *error = Errno(("cannot replace " + path).c_str());
            return false;
        }
    }
    if (symlink(devicePath_.c_str(), path.c_str()) != 0) {
        *error = Errno(("cannot create " + path).c_str());
        if (!replaced.empty() && symlink(replaced.c_str(), path.c_str()) != 0)
            *error += "; the old entry is lost";
        return false;
    }
    links_.push_back({path, replaced});
    return true;
}

bool VirtualTransmitter::CreatePortEntry(std::int32_t port, std::string* error, bool replace, bool* existed) {
    if (existed) *existed = false;
    if (port < kFirstPort || port > kLastPort) {
        *error = "port number " + std::to_string(port) + " is outside 1..31";
        return false;
    }
    const std::string folder = PortsFolder();
    if (folder.empty()) {
        *error = "no ports folder: neither XDG_CONFIG_HOME nor HOME is set";
        return false;
    }
    if (!MakeFolders(folder, error)) return false;
    // Port 5 becomes the entry "com5" in the ports folder.
    return CreateLink(folder + "/com" + std::to_string(port), error, replace, existed);
}

// Takes no lock, so the polling thread must have ended.
void VirtualTransmitter::RemoveLinks() {
    for (const OwnLink& link : links_) {
        // Leave it alone if someone else has taken it over meanwhile.
        const std::string target = LinkTarget(link.path);
        // Both targets are the simulator's own: the live device, and the dangling path set by a
        // hangup.
        if (target != devicePath_ && target != VanishedTarget()) continue;
        unlink(link.path.c_str());
        if (!link.replaced.empty() && symlink(link.replaced.c_str(), link.path.c_str()) != 0) {
            Step("cannot put back " + link.path + " -> " + link.replaced + ": " + std::strerror(errno));
        }
    }
    // Makes a second call, such as the destructor's, do nothing.
    links_.clear();
}

// The mutex is held through the wait, so a query from another thread can be delayed by up to the
// timeout.
bool VirtualTransmitter::Poll(int timeoutMicros) {
    std::lock_guard<std::mutex> lock(mutex_);
    return PollLocked(timeoutMicros);
}

// One turn, with mutex_ held by the caller. True when bytes were read, when the backlog of unsent
// output changed its size, or when a return was attempted.
bool VirtualTransmitter::PollLocked(int timeoutMicros) {
    if (master_ >= 0 && dialogue_.PowerCycleDue(now())) {
        HangupLocked();
        // HangupLocked sets a return time only if returnAfterMs is not negative; a power cycle
        // without one comes back at once.
        if (returnDue_ < 0) returnDue_ = now();
    }
    if (master_ < 0) {
        if (returnDue_ >= 0) {
            // Time from now until the return. With 3 ms left, a timeout of 5000 microseconds is
            // cut to 3000, so that the device comes back on time.
            const std::int64_t left = ElapsedMilliseconds(now(), returnDue_);
            if (left <= 0) {
                std::string error;
                if (!ReturnLocked(&error)) Violation("cannot come back: " + error);
                return true;
            }
            if (left * 1000 < timeoutMicros) timeoutMicros = static_cast<int>(left * 1000);
        }
        // With no descriptor to watch, poll is a plain sleep.
        if (timeoutMicros > 0) poll(nullptr, 0, timeoutMicros / 1000);
        return false;
    }
    // POLLOUT is asked for only while output waits; a pty with room is writable at once, and the
    // wait would end immediately on every turn.
    pollfd p{master_, static_cast<short>(POLLIN | (output_.empty() ? 0 : POLLOUT)), 0};
    timespec wait{timeoutMicros / 1000000, (timeoutMicros % 1000000) * 1000L};
    // The wait ends at the earliest of the next reply, the power cycle and the timeout. A reply
    // due in 3 ms cuts 5000 microseconds to 3000; one already overdue makes the wait zero.
    std::optional<ClockTicks> due = dialogue_.NextDue();
    if (const std::optional<ClockTicks> cycle = dialogue_.NextPowerCycle())
        due = due ? std::min(*due, *cycle) : cycle;
    if (due) {
        const std::int64_t ms = ElapsedMilliseconds(now(), *due);
        if (ms * 1000 < timeoutMicros) {
            const std::int64_t left = ms > 0 ? ms : 0;
            wait = {static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000L};
        }
    }
    // The result is not needed: the read does not block, and due replies are looked for in any
    // case.
    ppoll(&p, 1, &wait, nullptr);

    bool moved = false;
    std::uint8_t buffer[4096];
    while (master_ >= 0) {
        // Stamped before the read: a byte this read does not return arrived
        // after that, however long the thread is held up once it returns.
        const ClockTicks asked = now();
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Mostly "nothing there yet", which ends the loop; the stamp becomes the lower bound for
        // the next bytes.
        if (n <= 0) {
            lastEmptyRead_ = asked;
            break;
        }
        moved = true;
        bytesReceived_ += n;
        // The bytes came in after the last empty read and before now, so the dialogue gets that
        // span instead of an exact time. An empty read at 10 ms and a successful one at 14 ms give
        // a span of 4 ms.
        dialogue_.Receive(buffer, static_cast<std::size_t>(n), Arrival{lastEmptyRead_, now()});
        // The hangup sets master_ to -1, so nothing more may be read or answered from this
        // connection.
        if (dialogue_.Vanished()) {
            HangupLocked();
            break;
        }
        SendDue();
    }
    const std::size_t before = output_.size();
    SendDue();
    return moved || output_.size() != before;
}

// New bytes join the end of the backlog, which keeps the replies in order when the host reads
// slowly.
void VirtualTransmitter::SendDue() {
    const std::vector<std::uint8_t> due = dialogue_.TakeDue(now());
    output_.insert(output_.end(), due.begin(), due.end());
    FlushOutput();
}

// `total` counts from the beginning, across hangups: after 40 bytes, 45 waits for five more. It
// gives up after one second of the steady clock, or when the device vanishes, without reporting
// which.
void VirtualTransmitter::PollUntilReceived(std::int64_t total) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::lock_guard<std::mutex> lock(mutex_);
    while (bytesReceived_ < total && master_ >= 0 && std::chrono::steady_clock::now() < limit) {
        PollLocked(200);
    }
}

// Stop must come before a second Start, since assigning to a running std::thread ends the program.
// The 5000 microsecond turns bound how long Stop waits for an idle loop.
void VirtualTransmitter::Start() {
    stop_ = false;
    thread_ = std::thread([this] {
        while (!stop_) Poll(5000);
    });
}

// Harmless without Start or when repeated. It must not be called from a callback on the polling
// thread, which cannot join itself, nor with mutex_ held, which the loop needs in order to finish.
void VirtualTransmitter::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void VirtualTransmitter::Hangup() {
    std::lock_guard<std::mutex> lock(mutex_);
    HangupLocked();
}

// Called with mutex_ held. Afterwards master_ is -1, which is how the other methods tell that the
// device is absent.
void VirtualTransmitter::HangupLocked() {
    // The links dangle, as a replugged adapter's would, but at a path that
    // no other pty can take over meanwhile. They move before the pty
    // closes: from then on its name may be given to a pty of any process.
    if (master_ >= 0) {
        for (const OwnLink& link : links_) {
            if (LinkTarget(link.path) != devicePath_) continue;
            if (!RepointLink(link.path, VanishedTarget())) Violation("cannot re-point " + link.path);
        }
    }
    // The gone pty's name stays taken until the device is back, so that it
    // comes back as a new node under a new name, as a replugged adapter's
    // node is new.
    if (slaveHold_ >= 0) {
        if (formerSlave_ >= 0) close(formerSlave_);
        formerSlave_ = slaveHold_;
    }
    if (master_ >= 0) close(master_);
    slaveHold_ = master_ = -1;
    // Replies the host has not received are lost with the device and must not show up after its
    // return.
    output_.clear();
    dialogue_.Unplugged();
    // Also reached when a return fails to open a pty, so with a delay set the attempt repeats.
    if (options_.returnAfterMs >= 0) returnDue_ = now() + options_.returnAfterMs * kTicksPerMillisecond;
}

bool VirtualTransmitter::Return(std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ReturnLocked(error);
}

bool VirtualTransmitter::IsPresent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return master_ >= 0;
}

// As after a replug: a fresh device, reached through the same links.
bool VirtualTransmitter::ReturnLocked(std::string* error) {
    // Cancels the timed return, so that a manual one is not followed by another.
    returnDue_ = -1;
    if (master_ >= 0) return true;
    // Both old targets are taken before OpenPty overwrites devicePath_; they identify the links
    // that are still the simulator's.
    const std::string oldPath = devicePath_;
    const std::string vanished = VanishedTarget();
    if (!OpenPty(error)) {
        HangupLocked();
        return false;
    }
    // Released only now that the new pty exists and so has a different name.
    if (formerSlave_ >= 0) close(formerSlave_);
    formerSlave_ = -1;
    dialogue_.PowerOn();
    // No byte from the new pty can be older than this.
    lastEmptyRead_ = now();
    for (const OwnLink& own : links_) {
        const std::string& path = own.path;
        const std::string target = LinkTarget(path);
        // An empty target means that the link is gone; it is made again.
        if (!target.empty() && target != oldPath && target != vanished) continue;  // taken over
        if (!RepointLink(path, devicePath_)) {
            *error = Errno(("cannot re-create " + path).c_str());
            return false;
        }
    }
    Step("device returned on " + devicePath_);
    return true;
}

// For "/dev/pts/7" this is "/dev/pts/7 (vanished)". It depends on devicePath_, which therefore
// keeps the old name while the device is away.
std::string VirtualTransmitter::VanishedTarget() const {
    return devicePath_ + " (vanished)";
}

// Sends bytes past the dialogue, without its delays but behind any waiting output. They are
// dropped while the device is absent.
void VirtualTransmitter::Inject(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    output_.insert(output_.end(), bytes.begin(), bytes.end());
    FlushOutput();
}

void VirtualTransmitter::FlushOutput() {
    if (master_ < 0) {
        output_.clear();
        return;
    }
    while (!output_.empty()) {
        std::uint8_t chunk[4096];
        std::size_t n = 0;
        while (n < sizeof chunk && n < output_.size()) {
            chunk[n] = output_[n];
            ++n;
        }
        // The write may take fewer bytes than offered. Just those are erased, and the rest is
        // offered again.
        const ssize_t w = write(master_, chunk, n);
        if (w < 0 && errno == EINTR) continue;
        // Usually the pty is full; the remainder waits for POLLOUT in a later turn.
        if (w <= 0) break;
        output_.erase(output_.begin(), output_.begin() + w);
    }
    // Above 1,048,576 bytes the whole backlog goes, not just the excess.
    if (output_.size() > kMaxOutputBytes) {
        output_.clear();
        Violation("the host does not read; replies dropped");
    }
}

double VirtualTransmitter::Seconds(ClockTicks t) const {
    return static_cast<double>(t - start_) / static_cast<double>(kTicksPerMillisecond * 1000);
}

void VirtualTransmitter::Step(const std::string& text) {
    Step(now(), text);
}

void VirtualTransmitter::Violation(const std::string& text) {
    Violation(now(), text);
}

// Callbacks can run with mutex_ held, so they must not call the queries below, which lock it
// again.
void VirtualTransmitter::Step(ClockTicks t, const std::string& text) {
    const SimNote note{Seconds(t), text};
    if (options_.recordHistory && steps_.size() < kMaxHistory) steps_.push_back(note);
    if (onStep) onStep(note);
}

void VirtualTransmitter::Violation(ClockTicks t, const std::string& text) {
    // Counted even without history or beyond its limit, so ViolationCount can exceed the size of
    // Violations().
    ++violationCount_;
    const SimNote note{Seconds(t), text};
    if (options_.recordHistory && violations_.size() < kMaxHistory) violations_.push_back(note);
    if (onViolation) onViolation(note);
}

void VirtualTransmitter::Key(ClockTicks t, const KeyEvent& event, const char* form) {
    const SimEvent e{Seconds(t), event, form};
    if (options_.recordHistory && events_.size() < kMaxHistory) events_.push_back(e);
    if (onEvent) onEvent(e);
}

// Returns a copy made under the lock, so the caller can go through it while polling continues.
std::vector<SimEvent> VirtualTransmitter::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<SimNote> VirtualTransmitter::Steps() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return steps_;
}

std::vector<SimNote> VirtualTransmitter::Violations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return violations_;
}

// Leaves the locking to CountSteps; taking the mutex here as well would deadlock.
bool VirtualTransmitter::HasStep(const std::string& text) const {
    return CountSteps(text) > 0;
}

// Counts notes whose whole text is equal. It sees the kept history only, so without recordHistory
// the result is 0.
std::int64_t VirtualTransmitter::CountSteps(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::int64_t n = 0;
    for (const SimNote& s : steps_) n += s.text == text;
    return n;
}

std::int64_t VirtualTransmitter::ViolationCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return violationCount_;
}

// One stored violation per line; empty when none is stored.
std::string VirtualTransmitter::ViolationLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const SimNote& n : violations_) out += n.text + "\n";
    return out;
}

std::int64_t VirtualTransmitter::FrameCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dialogue_.FrameCount();
}

std::int64_t VirtualTransmitter::BytesReceived() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytesReceived_;
}

}  // namespace ombrix::irsim
