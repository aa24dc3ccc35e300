/*
 * Plays the device's side of the dialogue with a host. Receive feeds the host's bytes to a parser
 * that collects frames and passes command bytes on, while the phase records how far the dialogue
 * has come and decides what each command means. Accepted steps and breaches of order or timing go
 * to the callbacks. Replies are not sent at once but queued with a due time: the caller asks
 * NextDue when to come back and fetches the bytes with TakeDue. The configured faults delay, split
 * or withhold replies, or make the device disappear until PowerOn.
 */
#include "irdevice/device_dialogue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "irdevice/frame_decoder.h"

namespace ombrix::irsim {
namespace {

constexpr std::size_t kMaxSampleBytes = 256;  // far beyond a 40-slot burst
constexpr std::uint8_t kGarbageByte = 'x';

// The least time the device needs between the steps of the dialogue.
constexpr std::int64_t kWakeUpGapMs = 300;        // wake-up to "R"
constexpr std::int64_t kSamplerQueryGapMs = 300;  // model reply to "S"
constexpr std::int64_t kConfigGapMs = 250;        // version reply, 05 00, each configuration command
constexpr std::int64_t kCloseRepeatMs = 300;      // "R" to "R" while leaving the working mode

std::string Quoted(char c) {
    return std::string("'") + c + "'";
}

}  // namespace

DeviceDialogue::DeviceDialogue(const SimPersonality& personality, const SimFaults& faults,
                               std::span<const SimProfile> profiles)
    : faults_(faults), profiles_(profiles) {
    // Without a sampler the first profile supplies the defaults, so the list must not be empty.
    const SimProfile& defaults = personality.sampler ? FallbackSimProfile(profiles) : profiles.front();
    model_ = !personality.model.empty() ? personality.model : defaults.defaultModel;
    version_ = !personality.version.empty() ? personality.version : defaults.defaultVersion;
    // Chosen by the final model and version, so a personality that names its own also gets the
    // matching behaviour. Only the address is kept: the profile must outlive the dialogue.
    profile_ = &SelectSimProfile(profiles, model_, version_);
}

void DeviceDialogue::Receive(const std::uint8_t* bytes, std::size_t count, Arrival arrival) {
    if (vanished_ || count == 0) return;
    // Counts blocks, not bytes; FinishPackedCode uses the number to tell whether a code began
    // before the host could have seen the last completion.
    ++reads_;
    now_ = arrival;
    // The flag is tested again for each byte because a frame in this block can make the device
    // vanish, and the rest of the block is then lost.
    for (std::size_t i = 0; i < count && !vanished_; ++i) HandleByte(bytes[i]);
}

// Replies leave strictly from the front, so one that is not yet due holds back those behind it.
std::vector<std::uint8_t> DeviceDialogue::TakeDue(ClockTicks now) {
    std::vector<std::uint8_t> out;
    while (!pending_.empty() && pending_.front().due <= now) {
        out.insert(out.end(), pending_.front().bytes.begin(), pending_.front().bytes.end());
        const ReplyKind kind = pending_.front().kind;
        pending_.pop_front();
        // The reply counts as sent when it is fetched, not when it fell due, so the host's waiting
        // time is measured from the moment it could get the bytes.
        SentReply(kind, now);
    }
    return out;
}

std::optional<ClockTicks> DeviceDialogue::NextDue() const {
    if (pending_.empty()) return std::nullopt;
    return pending_.front().due;
}

// Returns true once per scheduled power cycle, whose time Reply sets when it withholds an answer.
// The faults that silence the device are cleared, so it answers again after PowerOn; delays and
// split replies stay as they were.
bool DeviceDialogue::PowerCycleDue(ClockTicks now) {
    if (!powerCycleDue_ || *powerCycleDue_ > now || vanished_) return false;
    powerCycleDue_.reset();
    // Step stamps its report with now_, which would otherwise still hold the arrival of the last
    // bytes.
    now_ = {now, now};
    Step("switched off and on");
    faults_.silentFrom = Stage::None;
    faults_.noCompletion = false;
    faults_.muteAfterFrames = 0;
    faults_.powerCycleAfterMs = -1;
    vanished_ = true;
    Unplugged();
    return true;
}

void DeviceDialogue::Unplugged() {
    // Replies that nobody has fetched yet go down with the device.
    pending_.clear();
}

// Resets the parser and the dialogue but not the frame counters, so a fault tied to a frame number
// does not strike a second time after a restart.
void DeviceDialogue::PowerOn() {
    Unplugged();
    parse_ = Parse::Command;
    frame_.clear();
    zeros_ = 0;
    phase_ = Phase::PoweredOn;
    codeInFlight_ = false;
    silent_ = false;
    vanished_ = false;
}

void DeviceDialogue::SentReply(ReplyKind kind, ClockTicks t) {
    switch (kind) {
        case ReplyKind::Model:
            modelSent_ = t;
            break;
        case ReplyKind::Version:
            versionSent_ = t;
            break;
        case ReplyKind::Completion:
            codeInFlight_ = false;
            // A packed code must begin in a later read than this one to count as sent after the
            // completion.
            completionAfterRead_ = reads_;
            break;
        case ReplyKind::Other:
            break;
    }
}

void DeviceDialogue::HandleByte(std::uint8_t b) {
    switch (parse_) {
        case Parse::Config1:
            // The parser is set back first because HandleCommand may start a new frame: in 05 05
            // 00 the second 05 opens a fresh configuration command after the violation.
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
            // The lead byte 81 is not stored, so these are the four bytes after it.
            if (frame_.size() == 4) {
                parse_ = Parse::Command;
                FinishPackedCode();
            }
            return;
        case Parse::SampleData:
            frame_.push_back(b);
            // The end mark counts only on a pair boundary: in 12 FF FF 34 the two FF bytes belong
            // to different values and the frame goes on.
            if (frame_.size() % 2 == 0 && frame_[frame_.size() - 2] == 0xFF && frame_.back() == 0xFF) {
                parse_ = Parse::Command;
                FinishSampleData();
            } else if (frame_.size() > kMaxSampleBytes) {
                // Gives up at byte 257, so a lost end mark cannot swallow the rest of the
                // dialogue; the bytes after it are read as commands again.
                parse_ = Parse::Command;
                frame_.clear();
                Violation("sample data frame without end mark FF FF");
            }
            return;
        case Parse::Command:
            // Notes the read that brought the frame's first byte; its remaining bytes may arrive
            // in later reads.
            frameRead_ = reads_;
            HandleCommand(b);
            return;
    }
}

std::string DeviceDialogue::PhaseName() const {
    switch (phase_) {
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
        case Phase::Configuring:
            // configured_ counts the commands already taken, so the last one sits at configured_ -
            // 1.
            return configured_ == 0 ? "after 05 00"
                                    : "after " + Quoted(profile_->configuration[configured_ - 1]);
        case Phase::Working:
            return "in the working mode";
        case Phase::WorkingAwake:
            return "after the wake-up in the working mode";
        case Phase::Left:
            return "after leaving the working mode";
    }
    return "";
}

// A step out of order is reported and leaves the phase alone, so the host can still go on with the
// right one.
bool DeviceDialogue::InOrder(Phase expected, const std::string& what) {
    if (phase_ == expected) return true;
    Violation(what + " " + PhaseName() + ": ignored");
    return false;
}

// The host must not send `what` sooner than minimumMs after `since`; only a
// byte that surely arrived too early counts.
void DeviceDialogue::CheckGap(ClockTicks since, std::int64_t minimumMs, const std::string& what,
                              const std::string& after) {
    // Callers pass the earliest time of a host event as since, and the latest arrival is used
    // here, which gives the longest gap possible. A wake-up at 1000 ms and an R at 1250 ms at the
    // latest give 250 ms, under the 300 required. The step is still carried out; only the report
    // is added. The test itself is in ticks, since ms is cut to whole milliseconds for the text.
    const std::int64_t ms = (now_.latest - since) / kTicksPerMillisecond;
    if (now_.latest - since < minimumMs * kTicksPerMillisecond) {
        Violation(what + " " + std::to_string(ms) + " ms after " + after + " (at least " +
                  std::to_string(minimumMs) + " ms)");
    }
}

void DeviceDialogue::HandleCommand(std::uint8_t b) {
    if (b != 0x00) {
        // One to four zeros cut short by another command byte are reported. The count survives
        // between reads, so the five zeros may arrive in pieces.
        if (zeros_ > 0 && zeros_ < 5) Violation(std::to_string(zeros_) + " zero bytes, not a wake-up");
        zeros_ = 0;
    }
    switch (b) {
        case 0x00:
            if (++zeros_ == 5) {
                zeros_ = 0;
                wakeUp_ = now_;
                codeInFlight_ = false;  // a new dialogue forgets a code never completed
                // A wake-up in the working mode gets a phase of its own, because the R that
                // follows then means leaving that mode and not a handshake. A second wake-up must
                // keep that meaning, hence both phases.
                const bool working = phase_ == Phase::Working || phase_ == Phase::WorkingAwake;
                phase_ = working ? Phase::WorkingAwake : Phase::Awake;
                Step(working ? "wake-up in the working mode" : "wake-up");
            }
            return;
        case 'R':
            HandleHandshake();
            return;
        case 'V':
            // Leaving the working mode is the start-up's wake-up and handshake
            // over again: a host that connects anew goes on from there.
            if (phase_ == Phase::Left) phase_ = Phase::Handshaken;
            if (!InOrder(Phase::Handshaken, "model query V")) return;
            // Must come before Reply, which looks at the silence and the stage set here.
            EnterStage(Stage::Model);
            Step("model query");
            // The phase advances even if a fault withholds the reply, so a host that simply
            // repeats V is out of order and has to start from a wake-up.
            phase_ = Phase::Identified;
            Reply(model_, ReplyKind::Model);
            return;
        case 'S':
            if (!InOrder(Phase::Identified, "sampler query S")) return;
            CheckGap(modelSent_, kSamplerQueryGapMs, "sampler query S", "the model reply");
            EnterStage(Stage::Version);
            Step("sampler query");
            phase_ = Phase::Sampling;
            Reply(version_, ReplyKind::Version);
            return;
        case 0x05:
            parse_ = Parse::Config1;
            return;
        case 0x81:
            parse_ = Parse::PackedCode;
            frame_.clear();
            return;
        case 0x03:
            parse_ = Parse::SampleData;
            frame_.clear();
            return;
        default:
            break;
    }
    // Looks through the commands of all profiles, so one meant for another kind of device gets a
    // report that says so instead of "unexpected byte". A zero byte would match the end of each
    // string, but the switch has already dealt with it.
    for (const SimProfile& p : profiles_) {
        if (std::strchr(p.configuration, b) != nullptr) {
            HandleConfiguration(b);
            return;
        }
    }
    char text[48];
    std::snprintf(text, sizeof text, "unexpected byte %02X", b);
    Violation(text);
}

void DeviceDialogue::HandleConfig1() {
    if (!InOrder(Phase::Sampling, "configuration 05 00")) return;
    CheckGap(versionSent_, kConfigGapMs, "configuration 05 00", "the version reply");
    lastConfig_ = now_;
    configured_ = 0;
    // A device without configuration commands is ready for frames right after 05 00.
    phase_ = profile_->configuration[0] == '\0' ? Phase::Working : Phase::Configuring;
    Step("configuration 05 00");
}

// A configuration command some device takes: this one's in its turn.
void DeviceDialogue::HandleConfiguration(std::uint8_t b) {
    const char command = static_cast<char>(b);
    const char* sequence = profile_->configuration;
    if (std::strchr(sequence, b) == nullptr) {
        Violation(Quoted(command) + " written to a " + profile_->kind + " device");
        return;
    }
    const std::string what = std::string("configuration ") + command;
    // The index stays inside the string because the phase leaves Configuring as soon as the
    // terminator is reached. A repeated or swapped command is ignored and does not advance the
    // sequence.
    if (phase_ != Phase::Configuring || sequence[configured_] != command) {
        Violation(what + " " + PhaseName() + ": ignored");
        return;
    }
    CheckGap(lastConfig_.earliest, kConfigGapMs, what,
             configured_ == 0 ? "05 00" : Quoted(sequence[configured_ - 1]));
    lastConfig_ = now_;
    ++configured_;
    if (sequence[configured_] == '\0') phase_ = Phase::Working;
    Step(what);
}

// What R means depends on the phase: a handshake after a wake-up, leaving after a wake-up in the
// working mode, or a repeat of either. In other phases it is reported and gets no "OK".
void DeviceDialogue::HandleHandshake() {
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
            Violation("handshake R " + PhaseName() + ": ignored");
            return;
    }
    // Only an accepted R restarts the interval for repeats.
    lastR_ = now_;
    Reply("OK");
}

// Checks the phase before the frame form, so a frame sent too early is reported as such even when
// its form is wrong as well.
bool DeviceDialogue::AcceptFrame(FrameForm form) {
    const std::string name = form == FrameForm::PackedCode ? "packed code" : "sample data";
    if (phase_ != Phase::Working) {
        Violation(name + " " + PhaseName() + ": not transmitted");
        return false;
    }
    if (form != profile_->frames) {
        Violation(name + " sent to a " + profile_->kind + " device: not transmitted");
        return false;
    }
    return true;
}

void DeviceDialogue::FinishPackedCode() {
    EnterStage(Stage::Frames);
    // A code is too early while a completion is outstanding, or if it began no later than the last
    // read before the completion left. If C goes out after read 7, a code whose 81 came in read 7
    // is early even when its last byte comes in read 8. The code is still decoded. A completion
    // lost to a fault leaves the flag set, so the next code is reported unless a wake-up or
    // PowerOn comes first.
    if (profile_->sendsCompletion && (codeInFlight_ || frameRead_ <= completionAfterRead_)) {
        Violation("packed code before the previous one's C");
    }
    if (AcceptFrame(FrameForm::PackedCode)) {
        const DecodedFrame decoded = DecodePackedCode(frame_.data());
        if (decoded.ok) {
            if (onKey) onKey(now_.latest, decoded.event, "packed");
        } else {
            char text[48];
            std::snprintf(text, sizeof text, "packed code %02X %02X %02X %02X: ", frame_[0], frame_[1],
                          frame_[2], frame_[3]);
            Violation(text + decoded.problem);
        }
    }
    // Runs for rejected and undecodable codes too, so the host gets its completion and the frame
    // is counted either way.
    Complete();
}

void DeviceDialogue::FinishSampleData() {
    EnterStage(Stage::Frames);
    if (AcceptFrame(FrameForm::SampleData)) {
        std::vector<std::uint16_t> values;
        for (std::size_t i = 0; i + 1 < frame_.size(); i += 2) {
            // High byte first: 12 34 becomes 0x1234. The end mark is still in the frame, so the
            // last value is 0xFFFF.
            values.push_back(static_cast<std::uint16_t>(frame_[i] << 8 | frame_[i + 1]));
        }
        const DecodedFrame decoded = DecodeSampleValues(values);
        if (decoded.ok) {
            if (onKey) onKey(now_.latest, decoded.event, "sampled");
        } else {
            Violation("sample data: " + decoded.problem);
        }
    }
    Complete();
}

void DeviceDialogue::Complete() {
    if (profile_->sendsCompletion) {
        codeInFlight_ = true;
        // Queued before CountFrame runs, because Reply takes frameCount_ + 1 as this frame's
        // number, and so that a device that hangs after this frame still completes it.
        Reply("C", ReplyKind::Completion);
    }
    CountFrame();
}

void DeviceDialogue::CountFrame() {
    ++frameCount_;
    // Equality makes the hang strike once, and 0 switches it off. Silence affects later replies
    // only; those already queued still go out.
    if (faults_.muteAfterFrames > 0 && frameCount_ == faults_.muteAfterFrames) {
        Step("device hangs");
        silent_ = true;
    }
    if (faults_.vanishAfterFrames > 0 && ++frames_ == faults_.vanishAfterFrames) {
        Step("device vanished");
        vanished_ = true;
        // Unlike the hang, vanishing also drops the completion just queued for this frame.
        Unplugged();
    }
}

void DeviceDialogue::EnterStage(Stage stage) {
    stage_ = stage;
    // Compares stages by their enum values, so these must follow the order of the dialogue. Once
    // set, the silence lasts until PowerOn.
    if (faults_.silentFrom != Stage::None &&
        static_cast<int>(stage) >= static_cast<int>(faults_.silentFrom)) {
        silent_ = true;
    }
}

void DeviceDialogue::Reply(const std::string& text, ReplyKind kind) {
    const bool lost = kind == ReplyKind::Completion && faults_.completionLostAt == frameCount_ + 1;
    const bool withheld = silent_ || lost || (kind == ReplyKind::Completion && faults_.noCompletion);
    // The first withheld reply starts the clock for the power cycle; later ones do not push it
    // back.
    if (withheld && faults_.powerCycleAfterMs >= 0 && !powerCycleDue_)
        powerCycleDue_ = now_.latest + faults_.powerCycleAfterMs * kTicksPerMillisecond;
    if (withheld) return;
    std::vector<std::uint8_t> first(static_cast<std::size_t>(faults_.garbageBytes), kGarbageByte);
    const bool split = text.size() >= 2 && (faults_.splitReplies || (faults_.splitOk && text == "OK"));
    // Capped so that the second part keeps at least one byte: "OK" with splitAfter 5 is cut after
    // 1, into "O" and "K". Replies of a single byte are not split.
    const std::size_t half =
        faults_.splitAfter > 0 ? std::min(faults_.splitAfter, text.size() - 1) : text.size() / 2;
    const std::size_t cut = split ? half : text.size();
    first.insert(first.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut));
    const ClockTicks t = now_.latest;
    // Replies keep their order behind one still waiting.
    const bool slow = faults_.slowStage == Stage::None || faults_.slowStage == stage_;
    ClockTicks due = t + (slow ? faults_.replyDelayMs : 0) * kTicksPerMillisecond;
    // TakeDue looks only at the front of the queue, so due times must not fall from one entry to
    // the next.
    if (!pending_.empty() && pending_.back().due > due) due = pending_.back().due;
    if (split) {
        // The first part is marked Other so that SentReply notes the reply as sent only when its
        // last byte has gone.
        pending_.push_back({due, first, ReplyKind::Other});
        pending_.push_back(
            {due + faults_.splitGapMs * kTicksPerMillisecond,
             std::vector<std::uint8_t>(text.begin() + static_cast<std::ptrdiff_t>(cut), text.end()), kind});
    } else {
        pending_.push_back({due, first, kind});
    }
}

void DeviceDialogue::Step(const std::string& text) {
    // Both callbacks are optional, and both get the latest time at which the bytes can have
    // arrived.
    if (onStep) onStep(now_.latest, text);
}

void DeviceDialogue::Violation(const std::string& text) {
    if (onViolation) onViolation(now_.latest, text);
}

}  // namespace ombrix::irsim
