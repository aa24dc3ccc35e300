#include "irlink/infrared_link.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "irlink/transmit_encoding.h"

namespace ombrix {
namespace {

constexpr std::uint32_t kLinkBitRate = 380000;

constexpr std::uint8_t kWakeUp[5] = {0, 0, 0, 0, 0};
constexpr std::uint8_t kHandshake[1] = {'R'};
constexpr std::uint8_t kModelQuery[1] = {'V'};
constexpr std::uint8_t kSamplerQuery[1] = {'S'};
constexpr std::uint8_t kPackedCodeCommand = 0x81;
constexpr std::uint8_t kSampleDataCommand = 0x03;
constexpr std::uint8_t kCompletion = 'C';

// Time limits of the dialogue; each wait is over once more than this many
// whole milliseconds have passed.
constexpr std::int64_t kWakeUpSettleMs = 300;
constexpr std::int64_t kReplyTimeOutMs = 1000;        // "OK" after "R", the model after "V"
constexpr std::int64_t kSamplerQueryDelayMs = 300;    // before "S"
constexpr std::int64_t kVersionTimeOutMs = 3000;      // the version after "S"; slow devices meet it
constexpr std::int64_t kConfigurationGapMs = 250;     // between configuration commands
constexpr std::int64_t kConfigurationSettleMs = 300;  // after the last one
constexpr std::int64_t kCompletionTimeOutMs = 1000;   // "C" after a packed code
// While the link is to close with a code loaded behind the one in flight:
// a late "C" costs less than the new start of the working mode that follows
// a code given up.
constexpr std::int64_t kCompletionAtCloseMs = 2000;
constexpr std::int64_t kCloseRetryMs = 300;  // "R" again while closing

// Longest tail of unmatched bytes from which a reply can still complete:
// "V123"/"A277" needs three more bytes after its first, "S77" two.
constexpr std::size_t kModelTail = 3;
constexpr std::size_t kVersionTail = 2;

bool IsDigit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}

// Drops the bytes that have been scanned in full; only the last `tail` can
// still start a reply.
void KeepTail(std::vector<std::uint8_t>& buffer, std::size_t tail) {
    if (buffer.size() > tail) buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(tail));
}

}  // namespace

InfraredLink::InfraredLink() {
    ResetLink();
}

bool InfraredLink::IsPackedCodeDevice() const {
    return profile_->frames == FrameForm::PackedCode;
}

void InfraredLink::PickProfile() {
    profile_ = &SelectDeviceProfile(profiles_, deviceModel_, deviceVersion_);
}

void InfraredLink::ChangeState(LinkState next) {
    if (state_ == DeviceIoError) return;
    state_ = next;
    stepCount_ = 0;
    commandSent_ = false;
    replyBuffer_.clear();
    StartFirstWait();
}

// What the step of the state just entered waits for first: nothing (its
// command goes out at the next step), a time, or only the device's replies.
void InfraredLink::StartFirstWait() {
    switch (state_) {
        case EnteringSampler:
            WaitMoreThan(kSamplerQueryDelayMs);
            break;
        case FinalConfiguration:
            WaitMoreThan(kConfigurationGapMs);
            break;
        case AwaitingCompletion:
            WaitMoreThan(kCompletionTimeOutMs);
            break;
        case Initializing:
        case Handshake:
        case SelfTest:
        case Transmitting:
        case ClosingConnection:
            deadline_ = ClockNow();
            waitLimitMs_ = 0;
            break;
        default:
            deadline_ = kNever;
            waitLimitMs_ = 0;
            break;
    }
}

// A failure in the middle of a step ends the waits with the state.
void InfraredLink::WaitMoreThan(std::int64_t limitMs) {
    if (state_ == DeviceIoError) return;
    deadline_ = WhenMoreThan(ClockNow(), limitMs);
    waitLimitMs_ = limitMs;
}

void InfraredLink::WaitAtLeast(std::int64_t ms) {
    if (state_ == DeviceIoError) return;
    deadline_ = WhenAtLeast(ClockNow(), ms);
    waitLimitMs_ = ms;
}

bool InfraredLink::WaitOver() const {
    return ClockNow() >= NextDeadline();
}

// The port is let go whatever the cause: the device may come back under its
// name (replugged, switched off and on) and is then opened afresh.
void InfraredLink::Fail(LinkCondition condition) {
    ChangeState(DeviceIoError);
    condition_ = condition;
    if (port_.IsOpen()) Disconnect();
}

void InfraredLink::TimeOut(const char* awaited) {
    std::printf("No %s from the device within %lld ms.\n", awaited, static_cast<long long>(waitLimitMs_));
    Fail(InitializationTimeOut);
}

// False when the port took fewer bytes (or none: closed). A refused "$"
// counts as written: the dialogue carries on as if it had been.
bool InfraredLink::SendBytes(std::int32_t count, const std::uint8_t* bytes) {
    if (!profile_->takesDollar) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (bytes[i] == '$') {
                std::printf("Danger! '$' detected!  Not going to send it!\n");
                return true;
            }
        }
    }
    if (!port_.IsOpen()) return false;
    const std::int32_t written = port_.Write(count, bytes);
    for (std::int32_t i = 0; i < written && i < count; ++i)
        trafficLog_.Append(TrafficLog::kTagSent, bytes[i]);
    std::printf("Sent %d bytes\n", static_cast<int>(written));
    if (written < count) {
        Fail(PacketSendFailure);
        return false;
    }
    return true;
}

std::vector<std::uint8_t> InfraredLink::ReadReplies() {
    if (!port_.IsOpen()) return {};
    std::vector<std::uint8_t> bytes = port_.Read();
    for (std::uint8_t b : bytes) trafficLog_.Append(TrafficLog::kTagReceived, b);
    return bytes;
}

void InfraredLink::DumpBytes(std::int32_t count, const std::uint8_t* bytes) {
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        std::printf("%02x", b);
        std::printf("(%d)", b);
        if (b >= 0x20 && b <= 0x7F) std::printf("'%c'", b);
    }
    std::printf("\n");
}

void InfraredLink::LookForOk(const std::vector<std::uint8_t>& chunk, LinkState next) {
    if (chunk.empty()) return;
    if (!replyBuffer_.empty() && replyBuffer_.back() == 'O' && chunk.front() == 'K') {
        ChangeState(next);
    }
    replyBuffer_ = chunk;
    for (std::size_t i = 0; i + 1 < replyBuffer_.size(); ++i) {
        if (replyBuffer_[i] == 'O' && replyBuffer_[i + 1] == 'K') {
            ChangeState(next);
            break;
        }
    }
    // Only the last byte matters to the next chunk ("O" then "K").
    KeepTail(replyBuffer_, 1);
}

bool InfraredLink::Connect(std::int32_t port, std::unique_ptr<SerialDevice> device) {
    Disconnect();
    ResetLink();
    port_.SetBaudRate(kLinkBitRate);
    if (!port_.Open(port, std::move(device))) return false;
    trafficLog_.Append(TrafficLog::kTagPort, static_cast<std::uint8_t>(port));
    ChangeState(Initializing);
    return true;
}

void InfraredLink::Disconnect() {
    port_.Close();
    trafficLog_.Append(TrafficLog::kTagDisconnect, TrafficLog::kTagDisconnect);
}

void InfraredLink::ResetLink() {
    state_ = Disconnected;
    closeAfterCode_ = false;
    codeUnconfirmed_ = false;
    condition_ = Ok;
    commandSent_ = false;
    StartFirstWait();  // Disconnected: none
    transmitBuffer_.clear();
    port_.Close();
    deviceModel_.clear();
    deviceVersion_.clear();
    PickProfile();
}

void InfraredLink::SendPackedCode() {
    if (state_ != Ready || transmitBuffer_.size() < 4) return;
    const std::uint8_t frame[5] = {kPackedCodeCommand, transmitBuffer_[0], transmitBuffer_[1],
                                   transmitBuffer_[2], transmitBuffer_[3]};
    if (SendBytes(5, frame)) ++codesTaken_;
    port_.Flush();
    transmitBuffer_.clear();
    if (profile_->awaitsCompletion) ChangeState(AwaitingCompletion);
}

bool InfraredLink::StartTransmitting() {
    if (state_ != Ready || transmitBuffer_.empty()) return false;
    std::printf("Start Transmitting\n");
    ChangeState(Transmitting);
    return true;
}

void InfraredLink::MarkDeviceNotFound() {
    ChangeState(DeviceIoError);
    condition_ = DeviceNotFound;
}

bool InfraredLink::CanTakeCode() const {
    if (state_ == Ready) return true;
    return profile_->awaitsCompletion && state_ == AwaitingCompletion && transmitBuffer_.empty();
}

bool InfraredLink::HandOver(const std::string& pattern) {
    if (pattern.empty() || !CanTakeCode()) return false;
    transmitBuffer_ = profile_->encodeFrame(pattern);
    if (profile_->frames == FrameForm::PackedCode) {
        SendPackedCode();
        return true;
    }
    return StartTransmitting();
}

// A code in flight is finished (or given up at its time limit) first.
void InfraredLink::BeginClose() {
    if (state_ == Transmitting || state_ == AwaitingCompletion) {
        closeAfterCode_ = true;
        return;
    }
    ChangeState(ClosingConnection);
}

bool InfraredLink::UnloadCode() {
    if (transmitBuffer_.empty()) return false;
    if (state_ == Transmitting) {
        transmitBuffer_.clear();
        ChangeState(Ready);
        return true;
    }
    if (state_ != AwaitingCompletion) return false;
    transmitBuffer_.clear();
    return true;
}

void InfraredLink::ReenterWorkingMode() {
    if (state_ != Closed) return;
    codeUnconfirmed_ = false;
    ChangeState(SelfTest);
}

void InfraredLink::Step() {
    const bool active = state_ != Disconnected && state_ != Closed && state_ != DeviceIoError;
    StepState();
    if (!active || !port_.IsOpen()) return;
    // A hang-up or error on the port ends the link whatever the state; the
    // line is checked also in states that neither read nor write. The port
    // is let go, so that a replugged device can take its name again.
    if (port_.HasFailed() || !port_.CheckLine()) Fail(PacketSendFailure);
}

void InfraredLink::StepState() {
    switch (state_) {
        case Disconnected:
        case Closed:
        case DeviceIoError:
            break;
        case Initializing:
            StepInitializing();
            break;
        case Handshake:
            StepHandshake();
            break;
        case SelfTest:
            StepSelfTest();
            break;
        case EnteringSampler:
            StepEnteringSampler();
            break;
        case FinalConfiguration:
            StepFinalConfiguration();
            break;
        case Ready:
            StepReady();
            break;
        case Transmitting:
            StepTransmitting();
            break;
        case AwaitingCompletion:
            StepAwaitingCompletion();
            break;
        case ClosingConnection:
            StepClosingConnection();
            break;
        default:
            if (state_ < Disconnected || state_ > DeviceIoError) std::printf("Undefined state.\n");
            break;
    }
}

// The wait the state's step started last; a loaded code behind the one in
// flight, with the link to close after them, waits longer for its "C".
ClockTicks InfraredLink::NextDeadline() const {
    if (state_ == AwaitingCompletion && closeAfterCode_ && !transmitBuffer_.empty())
        return deadline_ + (kCompletionAtCloseMs - kCompletionTimeOutMs) * kTicksPerMillisecond;
    return deadline_;
}

bool InfraredLink::InDialogue() const {
    return (state_ >= Initializing && state_ <= FinalConfiguration) || state_ == ClosingConnection;
}

bool InfraredLink::ReadsReplies() const {
    switch (state_) {
        case Handshake:
        case SelfTest:
        case EnteringSampler:
        case Ready:
        case AwaitingCompletion:
        case ClosingConnection:
            return port_.IsOpen();
        default:
            return false;
    }
}

// Where the step reads nothing, pending bytes would wake the loop for nothing.
std::optional<std::intptr_t> InfraredLink::ReplyWaitHandle() const {
    return ReadsReplies() ? port_.WaitHandle() : std::nullopt;
}

// The port's modem-line pulses first, each held for its time; then what
// came meanwhile is dropped and the wake-up goes out. The condition is
// cleared before the command goes out, so that a short write keeps its
// PacketSendFailure.
void InfraredLink::StepInitializing() {
    if (!WaitOver()) return;
    if (stepCount_ < static_cast<std::int32_t>(SerialPort::kModemPulseCount)) {
        port_.PulseModemLine(static_cast<std::size_t>(stepCount_));
        ++stepCount_;
        WaitAtLeast(SerialPort::kModemPulseMs);
        return;
    }
    if (!commandSent_) {
        const std::vector<std::uint8_t> stale = port_.Read();
        std::printf("Flushed %d bytes readings.\n", static_cast<int>(stale.size()));
        condition_ = Ok;
        SendBytes(5, kWakeUp);
        WaitMoreThan(kWakeUpSettleMs);
        commandSent_ = true;
        return;
    }
    ChangeState(Handshake);
}

void InfraredLink::StepHandshake() {
    if (!commandSent_) {
        condition_ = Ok;
        SendBytes(1, kHandshake);
        WaitMoreThan(kReplyTimeOutMs);
        commandSent_ = true;
    }
    LookForOk(ReadReplies(), SelfTest);
    if (state_ == Handshake && WaitOver()) TimeOut("\"OK\"");
}

void InfraredLink::StepSelfTest() {
    if (!commandSent_) {
        SendBytes(1, kModelQuery);
        commandSent_ = true;
        WaitMoreThan(kReplyTimeOutMs);
    }
    const std::vector<std::uint8_t> bytes = ReadReplies();
    if (!bytes.empty()) {
        DumpBytes(static_cast<std::int32_t>(bytes.size()), bytes.data());
        replyBuffer_.insert(replyBuffer_.end(), bytes.begin(), bytes.end());
        bool found = false;
        for (std::size_t i = 0; i + 3 < replyBuffer_.size(); ++i) {
            const std::uint8_t* r = &replyBuffer_[i];
            if ((r[0] == 'V' || r[0] == 'A') && IsDigit(r[1]) && IsDigit(r[2]) && IsDigit(r[3])) {
                deviceModel_.assign(r, r + 4);
                ChangeState(EnteringSampler);
                found = true;
                break;
            }
        }
        if (!found) KeepTail(replyBuffer_, kModelTail);
    }
    if (state_ == SelfTest && WaitOver()) TimeOut("model reply");
}

void InfraredLink::StepEnteringSampler() {
    if (!commandSent_ && WaitOver()) {
        SendBytes(1, kSamplerQuery);
        commandSent_ = true;
        WaitMoreThan(kVersionTimeOutMs);
    }
    const std::vector<std::uint8_t> bytes = ReadReplies();
    if (bytes.empty()) {
        if (commandSent_ && WaitOver()) TimeOut("version reply");
        return;
    }
    DumpBytes(static_cast<std::int32_t>(bytes.size()), bytes.data());
    replyBuffer_.insert(replyBuffer_.end(), bytes.begin(), bytes.end());
    for (std::size_t i = 0; i + 2 < replyBuffer_.size(); ++i) {
        const std::uint8_t* r = &replyBuffer_[i];
        if (r[0] == 'S' && IsDigit(r[1]) && IsDigit(r[2])) {
            deviceVersion_.assign(r, r + 3);
            PickProfile();
            ChangeState(FinalConfiguration);
            return;
        }
    }
    KeepTail(replyBuffer_, kVersionTail);
}

// Each command after a gap, two more gaps, then the settling time.
void InfraredLink::StepFinalConfiguration() {
    if (!WaitOver()) return;
    if (commandSent_) {
        std::printf("Raw Sampling Mode\n");
        ChangeState(Ready);
        return;
    }
    const std::span<const LinkCommand> commands = profile_->configuration;
    const auto count = static_cast<std::int32_t>(commands.size());
    if (stepCount_ < count) {
        const LinkCommand& command = commands[static_cast<std::size_t>(stepCount_)];
        SendBytes(command.count, command.bytes);
    }
    if (stepCount_ < count + 1) {
        ++stepCount_;
        WaitMoreThan(kConfigurationGapMs);
    } else {
        commandSent_ = true;
        WaitMoreThan(kConfigurationSettleMs);
    }
}

void InfraredLink::StepReady() {
    const std::vector<std::uint8_t> bytes = ReadReplies();
    if (!bytes.empty()) DumpBytes(static_cast<std::int32_t>(bytes.size()), bytes.data());
}

void InfraredLink::StepTransmitting() {
    TerminateSampleData();
    std::vector<std::uint8_t> frame;
    frame.reserve(transmitBuffer_.size() + 1);
    frame.push_back(kSampleDataCommand);
    frame.insert(frame.end(), transmitBuffer_.begin(), transmitBuffer_.end());
    if (SendBytes(static_cast<std::int32_t>(frame.size()), frame.data())) ++codesTaken_;
    port_.Flush();
    if (state_ == DeviceIoError) return;
    if (profile_->awaitsCompletion) {
        ChangeState(AwaitingCompletion);
    } else {
        FinishCode();
    }
}

// Back to Ready, or on to the closing exchange that waited for the code.
void InfraredLink::FinishCode() {
    if (closeAfterCode_) {
        closeAfterCode_ = false;
        transmitBuffer_.clear();
        ChangeState(ClosingConnection);
    } else {
        ChangeState(Ready);
    }
}

// A code loaded meanwhile follows its "C", also when the link is to close
// after the codes in flight.
void InfraredLink::StepAwaitingCompletion() {
    const std::vector<std::uint8_t> bytes = port_.Read();
    for (std::uint8_t b : bytes) {
        if (b != kCompletion || state_ != AwaitingCompletion) continue;
        if (transmitBuffer_.size() == 4) {
            ChangeState(Ready);
            SendPackedCode();
            continue;
        }
        transmitBuffer_.clear();
        FinishCode();
    }
    // A longer limit while a code loaded behind a close waits (NextDeadline).
    if (state_ != AwaitingCompletion || !WaitOver()) return;
    if (closeAfterCode_) {
        std::printf("No completion for the last code; closing anyway.\n");
        codeUnconfirmed_ = true;
        FinishCode();
        return;
    }
    std::printf("No \"C\" from the device within %lld ms.\n", static_cast<long long>(waitLimitMs_));
    Fail(PacketSendFailure);
}

void InfraredLink::StepClosingConnection() {
    if (!commandSent_) {
        SendBytes(5, kWakeUp);
        WaitMoreThan(kCloseRetryMs);
        commandSent_ = true;
    } else if (WaitOver()) {
        SendBytes(1, kHandshake);
        WaitMoreThan(kCloseRetryMs);
    }
    const std::vector<std::uint8_t> chunk = ReadReplies();
    // The late "C" of the code given up comes before the "OK".
    if (std::find(chunk.begin(), chunk.end(), kCompletion) != chunk.end()) codeUnconfirmed_ = false;
    LookForOk(chunk, Closed);
}

// Transmit encodings into the link's buffer (transmit_encoding.h).
void InfraredLink::LoadPackedCode(const std::string& pattern) {
    transmitBuffer_ = EncodePackedCode(pattern);
}

void InfraredLink::EncodeSampledPattern(const std::string& pattern, bool dump) {
    transmitBuffer_ = ombrix::EncodeSampledPattern(pattern, dump);
}

void InfraredLink::TerminateSampleData() {
    ombrix::TerminateSampleData(transmitBuffer_);
}

void InfraredLink::PrintSampleData() const {
    ombrix::PrintSampleData(transmitBuffer_);
}

}  // namespace ombrix
