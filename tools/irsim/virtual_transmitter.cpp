#include "tools/irsim/virtual_transmitter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "irlink/port_names.h"
#include "tools/irsim/frame_decoder.h"

namespace ombrix::irsim {
namespace {

struct StageRow {
    Stage stage;
    const char* name;
};

constexpr StageRow kStages[] = {
    {Stage::None, "none"},       {Stage::Handshake, "handshake"}, {Stage::Model, "model"},
    {Stage::Version, "version"}, {Stage::Frames, "frames"},       {Stage::Close, "close"},
};

constexpr std::size_t kMaxSampleBytes = 256;      // far beyond a 40-slot burst
constexpr std::size_t kMaxOutputBytes = 1 << 20;  // replies the host has not read yet
constexpr std::size_t kMaxHistory = 100000;
constexpr std::uint8_t kGarbageByte = 'x';

std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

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

std::string LinkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

const char* StageName(Stage stage) {
    for (const StageRow& row : kStages) {
        if (row.stage == stage) return row.name;
    }
    return "";
}

bool StageFromName(const std::string& name, Stage* stage) {
    for (const StageRow& row : kStages) {
        if (name == row.name) {
            *stage = row.stage;
            return true;
        }
    }
    return false;
}

VirtualTransmitter::VirtualTransmitter(SimOptions options) : options_(std::move(options)) {
    model_ = !options_.model.empty() ? options_.model : (options_.sampler ? "V123" : "A277");
    version_ = !options_.version.empty() ? options_.version : (options_.sampler ? "S01" : "S77");
}

VirtualTransmitter::~VirtualTransmitter() {
    Stop();
    RemoveLinks();
    if (slaveHold_ >= 0) close(slaveHold_);
    if (master_ >= 0) close(master_);
}

bool VirtualTransmitter::Open(std::string* error) {
    start_ = now();
    return OpenPty(error);
}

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
    slaveHold_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slaveHold_ < 0) {
        *error = Errno(("cannot open " + devicePath_).c_str());
        return false;
    }
    return true;
}

bool VirtualTransmitter::CreateLink(const std::string& path, std::string* error) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = path + " exists and is not a symlink; not replacing it";
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(devicePath_.c_str(), path.c_str()) != 0) {
        *error = Errno(("cannot create " + path).c_str());
        return false;
    }
    links_.push_back(path);
    return true;
}

bool VirtualTransmitter::CreatePortEntry(std::int32_t port, std::string* error) {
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
    return CreateLink(folder + "/com" + std::to_string(port), error);
}

void VirtualTransmitter::RemoveLinks() {
    for (const std::string& path : links_) {
        // Leave it alone if someone else has taken it over meanwhile.
        if (LinkTarget(path) == devicePath_) unlink(path.c_str());
    }
    links_.clear();
}

bool VirtualTransmitter::Poll(int timeoutMicros) {
    std::lock_guard<std::mutex> lock(mutex_);
    return PollLocked(timeoutMicros);
}

bool VirtualTransmitter::PollLocked(int timeoutMicros) {
    if (master_ < 0) {
        if (returnDue_ >= 0) {
            const std::int64_t left = ElapsedMilliseconds(now(), returnDue_);
            if (left <= 0) {
                std::string error;
                if (!ReturnLocked(&error)) Violation("cannot come back: " + error);
                return true;
            }
            if (left * 1000 < timeoutMicros) timeoutMicros = static_cast<int>(left * 1000);
        }
        if (timeoutMicros > 0) poll(nullptr, 0, timeoutMicros / 1000);
        return false;
    }
    pollfd p{master_, static_cast<short>(POLLIN | (output_.empty() ? 0 : POLLOUT)), 0};
    timespec wait{timeoutMicros / 1000000, (timeoutMicros % 1000000) * 1000L};
    if (!pending_.empty()) {
        const std::int64_t ms = ElapsedMilliseconds(now(), pending_.front().due);
        if (ms * 1000 < timeoutMicros) {
            const std::int64_t left = ms > 0 ? ms : 0;
            wait = {static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000L};
        }
    }
    ppoll(&p, 1, &wait, nullptr);

    bool moved = false;
    std::uint8_t buffer[4096];
    while (master_ >= 0) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        moved = true;
        bytesReceived_ += n;
        for (ssize_t i = 0; i < n && master_ >= 0; ++i) HandleByte(buffer[i]);
    }
    const ClockTicks t = now();
    while (!pending_.empty() && pending_.front().due <= t) {
        output_.insert(output_.end(), pending_.front().bytes.begin(), pending_.front().bytes.end());
        pending_.pop_front();
    }
    const std::size_t before = output_.size();
    FlushOutput();
    return moved || output_.size() != before;
}

void VirtualTransmitter::Start() {
    stop_ = false;
    thread_ = std::thread([this] {
        while (!stop_) Poll(5000);
    });
}

void VirtualTransmitter::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void VirtualTransmitter::Hangup() {
    std::lock_guard<std::mutex> lock(mutex_);
    HangupLocked();
}

void VirtualTransmitter::HangupLocked() {
    if (slaveHold_ >= 0) close(slaveHold_);
    if (master_ >= 0) close(master_);
    slaveHold_ = master_ = -1;
    output_.clear();
    pending_.clear();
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
    returnDue_ = -1;
    if (master_ >= 0) return true;
    const std::string oldPath = devicePath_;
    if (!OpenPty(error)) {
        HangupLocked();
        return false;
    }
    parse_ = Parse::Command;
    frame_.clear();
    zeros_ = 0;
    workingMode_ = false;
    silent_ = false;
    for (const std::string& path : links_) {
        const std::string target = LinkTarget(path);
        if (!target.empty() && target != oldPath) continue;  // taken over by someone else
        unlink(path.c_str());
        if (symlink(devicePath_.c_str(), path.c_str()) != 0) {
            *error = Errno(("cannot re-create " + path).c_str());
            return false;
        }
    }
    Step("device returned on " + devicePath_);
    return true;
}

void VirtualTransmitter::Inject(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    output_.insert(output_.end(), bytes.begin(), bytes.end());
    FlushOutput();
}

void VirtualTransmitter::HandleByte(std::uint8_t b) {
    switch (parse_) {
        case Parse::Config1:
            parse_ = Parse::Command;
            if (b == 0x00) {
                Step("configuration 05 00");
                return;
            }
            Violation("configuration byte 05 not followed by 00");
            HandleCommand(b);
            return;
        case Parse::PackedCode:
            frame_.push_back(b);
            if (frame_.size() == 4) {
                parse_ = Parse::Command;
                FinishPackedCode();
            }
            return;
        case Parse::SampleData:
            frame_.push_back(b);
            if (frame_.size() % 2 == 0 && frame_[frame_.size() - 2] == 0xFF && frame_.back() == 0xFF) {
                parse_ = Parse::Command;
                FinishSampleData();
            } else if (frame_.size() > kMaxSampleBytes) {
                parse_ = Parse::Command;
                frame_.clear();
                Violation("sample data frame without end mark FF FF");
            }
            return;
        case Parse::Command:
            HandleCommand(b);
            return;
    }
}

void VirtualTransmitter::HandleCommand(std::uint8_t b) {
    if (b != 0x00) {
        if (zeros_ > 0 && zeros_ < 5) Violation(std::to_string(zeros_) + " zero bytes, not a wake-up");
        zeros_ = 0;
    }
    switch (b) {
        case 0x00:
            if (++zeros_ == 5) {
                zeros_ = 0;
                Step("wake-up");
            }
            break;
        case 'R':
            if (workingMode_) {
                workingMode_ = false;
                EnterStage(Stage::Close);
                Step("leave working mode");
            } else {
                EnterStage(Stage::Handshake);
                Step("handshake");
            }
            Reply("OK");
            break;
        case 'V':
            EnterStage(Stage::Model);
            Step("model query");
            Reply(model_);
            break;
        case 'S':
            EnterStage(Stage::Version);
            Step("sampler query");
            Reply(version_);
            break;
        case 0x05:
            parse_ = Parse::Config1;
            break;
        case '$':
            Step("configuration $");
            if (options_.sampler) Violation("'$' written to a sampling device");
            break;
        case '%':
            Step("configuration %");
            workingMode_ = true;
            break;
        case 0x81:
            if (options_.sampler) Violation("packed code sent to a sampling device");
            parse_ = Parse::PackedCode;
            frame_.clear();
            break;
        case 0x03:
            parse_ = Parse::SampleData;
            frame_.clear();
            break;
        default: {
            char text[48];
            std::snprintf(text, sizeof text, "unexpected byte %02X", b);
            Violation(text);
            break;
        }
    }
}

void VirtualTransmitter::FinishPackedCode() {
    EnterStage(Stage::Frames);
    if (!workingMode_) Violation("frame outside the working mode");
    const DecodedFrame decoded = DecodePackedCode(frame_.data());
    if (decoded.ok) {
        Key(decoded.event, "packed");
    } else {
        char text[48];
        std::snprintf(text, sizeof text, "packed code %02X %02X %02X %02X: ", frame_[0], frame_[1], frame_[2],
                      frame_[3]);
        Violation(text + decoded.problem);
    }
    if (!options_.sampler && !options_.noCompletion) Reply("C");
    CountFrame();
}

void VirtualTransmitter::CountFrame() {
    if (options_.vanishAfterFrames > 0 && ++frames_ == options_.vanishAfterFrames) {
        Step("device vanished");
        HangupLocked();
    }
}

void VirtualTransmitter::FinishSampleData() {
    EnterStage(Stage::Frames);
    if (!workingMode_) Violation("frame outside the working mode");
    std::vector<std::uint16_t> values;
    for (std::size_t i = 0; i + 1 < frame_.size(); i += 2) {
        values.push_back(static_cast<std::uint16_t>(frame_[i] << 8 | frame_[i + 1]));
    }
    const DecodedFrame decoded = DecodeSampleValues(values);
    if (decoded.ok) {
        Key(decoded.event, "sampled");
    } else {
        Violation("sample data: " + decoded.problem);
    }
    if (!options_.sampler && !options_.noCompletion) Reply("C");
    CountFrame();
}

void VirtualTransmitter::EnterStage(Stage stage) {
    if (options_.silentFrom != Stage::None &&
        static_cast<int>(stage) >= static_cast<int>(options_.silentFrom)) {
        silent_ = true;
    }
}

void VirtualTransmitter::Reply(const std::string& text) {
    if (silent_ || master_ < 0) return;
    std::vector<std::uint8_t> first(static_cast<std::size_t>(options_.garbageBytes), kGarbageByte);
    const bool split = text.size() >= 2 && (options_.splitReplies || (options_.splitOk && text == "OK"));
    const std::size_t cut = split ? text.size() / 2 : text.size();
    first.insert(first.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut));
    const ClockTicks t = now();
    // Replies keep their order behind a split one still waiting.
    const ClockTicks due = pending_.empty() ? t : pending_.back().due;
    pending_.push_back({due, first});
    if (split) {
        pending_.push_back(
            {due + options_.splitGapMs * kTicksPerMillisecond,
             std::vector<std::uint8_t>(text.begin() + static_cast<std::ptrdiff_t>(cut), text.end())});
    }
    while (!pending_.empty() && pending_.front().due <= t) {
        output_.insert(output_.end(), pending_.front().bytes.begin(), pending_.front().bytes.end());
        pending_.pop_front();
    }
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
        const ssize_t w = write(master_, chunk, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        output_.erase(output_.begin(), output_.begin() + w);
    }
    if (output_.size() > kMaxOutputBytes) {
        output_.clear();
        Violation("the host does not read; replies dropped");
    }
}

double VirtualTransmitter::Seconds() const {
    return static_cast<double>(now() - start_) / static_cast<double>(kTicksPerMillisecond * 1000);
}

void VirtualTransmitter::Step(const std::string& text) {
    const SimNote note{Seconds(), text};
    if (options_.recordHistory && steps_.size() < kMaxHistory) steps_.push_back(note);
    if (onStep) onStep(note);
}

void VirtualTransmitter::Violation(const std::string& text) {
    const SimNote note{Seconds(), text};
    if (options_.recordHistory && violations_.size() < kMaxHistory) violations_.push_back(note);
    if (onViolation) onViolation(note);
}

void VirtualTransmitter::Key(const KeyEvent& event, const char* form) {
    const SimEvent e{Seconds(), event, form};
    if (options_.recordHistory && events_.size() < kMaxHistory) events_.push_back(e);
    if (onEvent) onEvent(e);
}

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

bool VirtualTransmitter::HasStep(const std::string& text) const {
    return CountSteps(text) > 0;
}

std::int64_t VirtualTransmitter::CountSteps(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::int64_t n = 0;
    for (const SimNote& s : steps_) n += s.text == text;
    return n;
}

std::int64_t VirtualTransmitter::BytesReceived() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytesReceived_;
}

}  // namespace ombrix::irsim
