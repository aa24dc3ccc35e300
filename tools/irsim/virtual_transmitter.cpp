#include "tools/irsim/virtual_transmitter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// The least time the device needs between the steps of the dialogue.
constexpr std::int64_t kWakeUpGapMs = 300;        // wake-up to "R"
constexpr std::int64_t kSamplerQueryGapMs = 300;  // model reply to "S"
constexpr std::int64_t kConfigGapMs = 250;        // version reply, 05 00, "$", "%"
constexpr std::int64_t kCloseRepeatMs = 300;      // "R" to "R" while leaving the working mode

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

// Points the symlink at `path` to `target` in one step: a look at the
// folder meanwhile finds the old entry or the new one, never none (an
// empty ports folder would mean the built-in device names).
bool RepointLink(const std::string& path, const std::string& target) {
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
    packed_ = model_ == "A277" && version_ == "S77";
}

VirtualTransmitter::~VirtualTransmitter() {
    Stop();
    RemoveLinks();
    if (slaveHold_ >= 0) close(slaveHold_);
    if (master_ >= 0) close(master_);
}

bool VirtualTransmitter::Open(std::string* error) {
    start_ = now();
    lastEmptyRead_ = start_;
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

bool VirtualTransmitter::CreateLink(const std::string& path, std::string* error, bool replace,
                                    bool* existed) {
    if (existed) *existed = false;
    std::string replaced;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        if (existed) *existed = true;
        if (!S_ISLNK(st.st_mode)) {
            *error = path + " exists and is not a symlink; not touching it";
            return false;
        }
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
    return CreateLink(folder + "/com" + std::to_string(port), error, replace, existed);
}

void VirtualTransmitter::RemoveLinks() {
    for (const OwnLink& link : links_) {
        // Leave it alone if someone else has taken it over meanwhile.
        const std::string target = LinkTarget(link.path);
        if (target != devicePath_ && target != VanishedTarget()) continue;
        unlink(link.path.c_str());
        if (!link.replaced.empty() && symlink(link.replaced.c_str(), link.path.c_str()) != 0) {
            Step("cannot put back " + link.path + " -> " + link.replaced + ": " + std::strerror(errno));
        }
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
        // Stamped before the read: a byte this read does not return arrived
        // after that, however long the thread is held up once it returns.
        const ClockTicks asked = now();
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            lastEmptyRead_ = asked;
            break;
        }
        moved = true;
        ++reads_;
        bytesReceived_ += n;
        now_ = {lastEmptyRead_, now()};
        for (ssize_t i = 0; i < n && master_ >= 0; ++i) HandleByte(buffer[i]);
    }
    const std::size_t before = output_.size();
    MovePendingDue(now());
    FlushOutput();
    return moved || output_.size() != before;
}

void VirtualTransmitter::MovePendingDue(ClockTicks t) {
    while (!pending_.empty() && pending_.front().due <= t) {
        output_.insert(output_.end(), pending_.front().bytes.begin(), pending_.front().bytes.end());
        const ReplyKind kind = pending_.front().kind;
        pending_.pop_front();
        SentReply(kind);
    }
}

void VirtualTransmitter::SentReply(ReplyKind kind) {
    switch (kind) {
        case ReplyKind::Model:
            modelSent_ = now();
            break;
        case ReplyKind::Version:
            versionSent_ = now();
            break;
        case ReplyKind::Completion:
            codeInFlight_ = false;
            completionAfterRead_ = reads_;
            break;
        case ReplyKind::Other:
            break;
    }
}

void VirtualTransmitter::PollUntilReceived(std::int64_t total) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::lock_guard<std::mutex> lock(mutex_);
    while (bytesReceived_ < total && master_ >= 0 && std::chrono::steady_clock::now() < limit) {
        PollLocked(200);
    }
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
    // The links dangle, as a replugged adapter's would, but at a path that
    // no other pty can take over meanwhile. They move before the pty
    // closes: from then on its name may be given to a pty of any process.
    if (master_ >= 0) {
        for (const OwnLink& link : links_) {
            if (LinkTarget(link.path) != devicePath_) continue;
            if (!RepointLink(link.path, VanishedTarget())) Violation("cannot re-point " + link.path);
        }
    }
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
    const std::string vanished = VanishedTarget();
    if (!OpenPty(error)) {
        HangupLocked();
        return false;
    }
    parse_ = Parse::Command;
    frame_.clear();
    zeros_ = 0;
    phase_ = Phase::PoweredOn;
    codeInFlight_ = false;
    lastEmptyRead_ = now();
    silent_ = false;
    for (const OwnLink& own : links_) {
        const std::string& path = own.path;
        const std::string target = LinkTarget(path);
        if (!target.empty() && target != oldPath && target != vanished) continue;  // taken over
        if (!RepointLink(path, devicePath_)) {
            *error = Errno(("cannot re-create " + path).c_str());
            return false;
        }
    }
    Step("device returned on " + devicePath_);
    return true;
}

std::string VirtualTransmitter::VanishedTarget() const {
    return devicePath_ + " (vanished)";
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
                HandleConfig1();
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
            frameRead_ = reads_;
            HandleCommand(b);
            return;
    }
}

const char* VirtualTransmitter::PhaseName(Phase phase) {
    switch (phase) {
        case Phase::PoweredOn:
            return "before the wake-up";
        case Phase::Awake:
            return "after the wake-up";
        case Phase::Handshaken:
            return "after the handshake";
        case Phase::Identified:
            return "after the model reply";
        case Phase::Sampling:
            return "after the version reply";
        case Phase::Configured1:
            return "after 05 00";
        case Phase::Configured2:
            return "after '$'";
        case Phase::Working:
            return "in the working mode";
        case Phase::WorkingAwake:
            return "after the wake-up in the working mode";
        case Phase::Left:
            return "after leaving the working mode";
    }
    return "";
}

bool VirtualTransmitter::InOrder(Phase expected, const char* what) {
    if (phase_ == expected) return true;
    Violation(std::string(what) + " " + PhaseName(phase_) + ": ignored");
    return false;
}

// The host must not send `what` sooner than minimumMs after `since`; only a
// byte that surely arrived too early counts.
void VirtualTransmitter::CheckGap(ClockTicks since, std::int64_t minimumMs, const char* what,
                                  const char* after) {
    const std::int64_t ms = (now_.latest - since) / kTicksPerMillisecond;
    if (now_.latest - since < minimumMs * kTicksPerMillisecond) {
        Violation(std::string(what) + " " + std::to_string(ms) + " ms after " + after + " (at least " +
                  std::to_string(minimumMs) + " ms)");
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
                wakeUp_ = now_;
                codeInFlight_ = false;  // a new dialogue forgets a code never completed
                const bool working = phase_ == Phase::Working || phase_ == Phase::WorkingAwake;
                phase_ = working ? Phase::WorkingAwake : Phase::Awake;
                Step(working ? "wake-up in the working mode" : "wake-up");
            }
            break;
        case 'R':
            HandleHandshake();
            break;
        case 'V':
            if (!InOrder(Phase::Handshaken, "model query V")) break;
            EnterStage(Stage::Model);
            Step("model query");
            phase_ = Phase::Identified;
            Reply(model_, ReplyKind::Model);
            break;
        case 'S':
            if (!InOrder(Phase::Identified, "sampler query S")) break;
            CheckGap(modelSent_, kSamplerQueryGapMs, "sampler query S", "the model reply");
            EnterStage(Stage::Version);
            Step("sampler query");
            phase_ = Phase::Sampling;
            Reply(version_, ReplyKind::Version);
            break;
        case 0x05:
            parse_ = Parse::Config1;
            break;
        case '$':
            if (!packed_) {
                Violation("'$' written to a sampling device");
                break;
            }
            if (!InOrder(Phase::Configured1, "configuration $")) break;
            CheckGap(lastConfig_.earliest, kConfigGapMs, "configuration $", "05 00");
            lastConfig_ = now_;
            phase_ = Phase::Configured2;
            Step("configuration $");
            break;
        case '%':
            if (!InOrder(packed_ ? Phase::Configured2 : Phase::Configured1, "configuration %")) break;
            CheckGap(lastConfig_.earliest, kConfigGapMs, "configuration %", packed_ ? "'$'" : "05 00");
            lastConfig_ = now_;
            phase_ = Phase::Working;
            Step("configuration %");
            break;
        case 0x81:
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

void VirtualTransmitter::HandleConfig1() {
    if (!InOrder(Phase::Sampling, "configuration 05 00")) return;
    CheckGap(versionSent_, kConfigGapMs, "configuration 05 00", "the version reply");
    lastConfig_ = now_;
    phase_ = Phase::Configured1;
    Step("configuration 05 00");
}

void VirtualTransmitter::HandleHandshake() {
    switch (phase_) {
        case Phase::Awake:
            CheckGap(wakeUp_.earliest, kWakeUpGapMs, "handshake R", "the wake-up");
            EnterStage(Stage::Handshake);
            Step("handshake");
            phase_ = Phase::Handshaken;
            break;
        case Phase::WorkingAwake:
            CheckGap(wakeUp_.earliest, kWakeUpGapMs, "leave-working-mode R", "the wake-up");
            EnterStage(Stage::Close);
            Step("leave working mode");
            phase_ = Phase::Left;
            break;
        case Phase::Handshaken:
        case Phase::Left:
            // A host that missed the "OK" asks again, no faster than every 300 ms.
            CheckGap(lastR_.earliest, kCloseRepeatMs, "repeated R", "the previous one");
            Step(phase_ == Phase::Left ? "leave working mode again" : "handshake again");
            break;
        case Phase::Working:
            Violation("R in the working mode without the wake-up: no close");
            return;
        default:
            Violation(std::string("handshake R ") + PhaseName(phase_) + ": ignored");
            return;
    }
    lastR_ = now_;
    Reply("OK");
}

bool VirtualTransmitter::AcceptFrame(bool packedForm) {
    const char* form = packedForm ? "packed code" : "sample data";
    if (phase_ != Phase::Working) {
        Violation(std::string(form) + " " + PhaseName(phase_) + ": not transmitted");
        return false;
    }
    if (packedForm != packed_) {
        Violation(std::string(form) + " sent to a " + (packed_ ? "packed-code" : "sampling") +
                  " device: not transmitted");
        return false;
    }
    return true;
}

void VirtualTransmitter::FinishPackedCode() {
    EnterStage(Stage::Frames);
    if (packed_ && (codeInFlight_ || frameRead_ <= completionAfterRead_)) {
        Violation("packed code before the previous one's C");
    }
    if (AcceptFrame(true)) {
        const DecodedFrame decoded = DecodePackedCode(frame_.data());
        if (decoded.ok) {
            Key(decoded.event, "packed");
        } else {
            char text[48];
            std::snprintf(text, sizeof text, "packed code %02X %02X %02X %02X: ", frame_[0], frame_[1],
                          frame_[2], frame_[3]);
            Violation(text + decoded.problem);
        }
    }
    Complete();
}

void VirtualTransmitter::Complete() {
    if (packed_) {
        codeInFlight_ = true;
        if (!options_.noCompletion) Reply("C", ReplyKind::Completion);
    }
    CountFrame();
}

void VirtualTransmitter::CountFrame() {
    ++frameCount_;
    if (options_.vanishAfterFrames > 0 && ++frames_ == options_.vanishAfterFrames) {
        Step("device vanished");
        HangupLocked();
    }
}

void VirtualTransmitter::FinishSampleData() {
    EnterStage(Stage::Frames);
    if (AcceptFrame(false)) {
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
    }
    Complete();
}

void VirtualTransmitter::EnterStage(Stage stage) {
    stage_ = stage;
    if (options_.silentFrom != Stage::None &&
        static_cast<int>(stage) >= static_cast<int>(options_.silentFrom)) {
        silent_ = true;
    }
}

void VirtualTransmitter::Reply(const std::string& text, ReplyKind kind) {
    if (silent_ || master_ < 0) return;
    std::vector<std::uint8_t> first(static_cast<std::size_t>(options_.garbageBytes), kGarbageByte);
    const bool split = text.size() >= 2 && (options_.splitReplies || (options_.splitOk && text == "OK"));
    const std::size_t cut = split ? text.size() / 2 : text.size();
    first.insert(first.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut));
    const ClockTicks t = now();
    // Replies keep their order behind one still waiting.
    const bool slow = options_.slowStage == Stage::None || options_.slowStage == stage_;
    ClockTicks due = t + (slow ? options_.replyDelayMs : 0) * kTicksPerMillisecond;
    if (!pending_.empty() && pending_.back().due > due) due = pending_.back().due;
    if (split) {
        pending_.push_back({due, first, ReplyKind::Other});
        pending_.push_back(
            {due + options_.splitGapMs * kTicksPerMillisecond,
             std::vector<std::uint8_t>(text.begin() + static_cast<std::ptrdiff_t>(cut), text.end()), kind});
    } else {
        pending_.push_back({due, first, kind});
    }
    MovePendingDue(t);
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
    ++violationCount_;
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

std::int64_t VirtualTransmitter::ViolationCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return violationCount_;
}

std::string VirtualTransmitter::ViolationLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const SimNote& n : violations_) out += n.text + "\n";
    return out;
}

std::int64_t VirtualTransmitter::FrameCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frameCount_;
}

std::int64_t VirtualTransmitter::BytesReceived() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytesReceived_;
}

}  // namespace ombrix::irsim
