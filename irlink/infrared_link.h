#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/device_profile.h"
#include "irlink/serial_port.h"
#include "irlink/traffic_log.h"

namespace ombrix {

enum LinkState : std::int32_t {
    Disconnected = 0,
    Initializing = 1,
    Handshake = 2,
    SelfTest = 3,
    EnteringSampler = 4,
    FinalConfiguration = 5,
    Ready = 6,
    Transmitting = 8,
    AwaitingCompletion = 9,
    ClosingConnection = 10,
    Closed = 11,
    DeviceIoError = 12,
};

enum LinkCondition : std::int32_t {
    Ok = 0,
    InitializationTimeOut = 1,
    PacketSendFailure = 2,
    DeviceNotFound = 3,
};

// The host side of the dialogue with the infrared transmitter: a polled state
// machine over a serial port, plus the transmit buffer its frames come from.
class InfraredLink {
public:
    InfraredLink();
    InfraredLink(const InfraredLink&) = delete;
    InfraredLink& operator=(const InfraredLink&) = delete;

    // Queries
    LinkState GetState() const { return state_; }
    LinkCondition GetCondition() const { return condition_; }
    std::string GetDeviceModel() const { return deviceModel_; }
    std::string GetDeviceVersion() const { return deviceVersion_; }
    // The personality the version reply selected (the catch-all row before).
    const DeviceProfile& Profile() const { return *profile_; }
    bool IsPackedCodeDevice() const;
    std::int64_t PendingCodeBytes() const { return static_cast<std::int64_t>(transmitBuffer_.size()); }
    std::vector<std::uint8_t> CopyTrafficLog() const { return trafficLog_.CopyOut(); }
    // Every byte the port took, unbounded unlike the log (tests wait for them).
    std::int64_t TotalBytesWritten() const { return port_.TotalBytesWritten(); }
    const std::vector<std::uint8_t>& TransmitBuffer() const { return transmitBuffer_; }
    // Whether a key code may be handed over now: Ready, or for the packed-code
    // device waiting for "C" with no code loaded yet.
    bool CanTakeCode() const;
    // Hands over a 30-slot key pattern when CanTakeCode holds, in the frame
    // form of the device: the packed-code device's four bytes (written at once
    // from Ready, else on the "C" awaited), otherwise the stretched pattern's
    // samples, written by the next steps. False when refused (or empty).
    bool HandOver(const std::string& pattern);
    // The port hung up or failed since the last Connect (the link is then in
    // DeviceIoError and the port closed).
    bool PortFailed() const { return port_.HasFailed(); }
    // Key codes the device has taken (their frames written in full) over the
    // link's life; a code handed over and not yet counted here is dropped by
    // a failure, ResetLink or Connect.
    std::uint64_t CodesTaken() const { return codesTaken_; }
    // The last code's "C" did not come within its limit while the link was
    // to close after it, nor during the closing exchange that went on.
    bool CodeUnconfirmed() const { return codeUnconfirmed_; }
    bool IsPortOpen() const { return port_.IsOpen(); }
    // The first reading at which Step has timed work (a time limit, a command
    // that waits its turn, a repetition); kNever when only replies move it on.
    ClockTicks NextDeadline() const;
    // Taking the device through its start-up or closing exchange.
    bool InDialogue() const;
    // Whether the step of this state reads the device's replies; what a wait
    // can watch for them and for a hang-up then (none where the port cannot,
    // and in every other state).
    bool ReadsReplies() const;
    std::optional<std::intptr_t> ReplyWaitHandle() const;

    // Commands
    // COMn, or `device` in its place (SerialPort::Open).
    bool Connect(std::int32_t port, std::unique_ptr<SerialDevice> device = nullptr);
    void Disconnect();
    void ResetLink();
    void Step();
    void SendPackedCode();
    bool StartTransmitting();
    void MarkDeviceNotFound();
    // From Ready or ClosingConnection: the closing exchange (again). While a
    // code is being written or waits for "C", the exchange follows that code.
    void BeginClose();
    // Gives back a code handed over and not yet written (the packed-code
    // device's code loaded behind the one awaiting "C"); true when there was one.
    bool UnloadCode();
    // From Closed: the working mode again, from the model query on (leaving
    // it took the device back to where the start-up's handshake leaves it).
    void ReenterWorkingMode();

    // Transmit encodings: each replaces the transmit buffer; none writes to the port.
    void LoadPackedCode(const std::string& pattern);
    void EncodeSampledPattern(const std::string& pattern, bool dump);
    void TerminateSampleData();
    void PrintSampleData() const;

private:
    friend struct InfraredLinkTestAccess;

    void PickProfile();
    void ChangeState(LinkState next);
    // DeviceIoError with the condition; the port is closed.
    void Fail(LinkCondition condition);
    // Prints what did not come within the wait's limit, then fails.
    void TimeOut(const char* awaited);
    void StepState();
    void FinishCode();
    bool SendBytes(std::int32_t count, const std::uint8_t* bytes);
    std::vector<std::uint8_t> ReadReplies();
    static void DumpBytes(std::int32_t count, const std::uint8_t* bytes);
    void LookForOk(const std::vector<std::uint8_t>& chunk, LinkState next);
    // Each wait is started here and only here; a step asks WaitOver, and
    // NextDeadline reads the same deadline.
    void StartFirstWait();
    void WaitMoreThan(std::int64_t limitMs);
    void WaitAtLeast(std::int64_t ms);
    bool WaitOver() const;

    void StepInitializing();
    void StepHandshake();
    void StepSelfTest();
    void StepEnteringSampler();
    void StepFinalConfiguration();
    void StepReady();
    void StepTransmitting();
    void StepAwaitingCompletion();
    void StepClosingConnection();

    LinkState state_ = Disconnected;
    LinkCondition condition_ = Ok;
    std::int32_t stepCount_ = 0;
    bool commandSent_ = false;
    bool closeAfterCode_ = false;
    ClockTicks deadline_ = kNever;
    std::int64_t waitLimitMs_ = 0;
    std::uint64_t codesTaken_ = 0;
    bool codeUnconfirmed_ = false;
    TrafficLog trafficLog_;
    std::string deviceModel_;
    std::string deviceVersion_;
    std::span<const DeviceProfile> profiles_ = DeviceProfiles();
    const DeviceProfile* profile_ = nullptr;
    std::vector<std::uint8_t> transmitBuffer_;
    std::vector<std::uint8_t> replyBuffer_;
    SerialPort port_;
};

}  // namespace ombrix
