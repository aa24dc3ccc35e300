#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "keyboard/fm77av_key.h"

// The device side of the transmitter dialogue on a pseudo-terminal: the host
// opens the pty's other end (directly, through a ports-folder entry or any
// symlink) as its serial port.
namespace ombrix::irsim {

// Stages of the dialogue, in order; a device silent from a stage answers
// nothing from there on.
enum class Stage { None, Handshake, Model, Version, Frames, Close };

const char* StageName(Stage stage);
// Stage of a name ("handshake", "model", "version", "frames", "close").
bool StageFromName(const std::string& name, Stage* stage);

// The device is the packed-code device exactly when its model reply is
// "A277" and its version reply "S77"; any other pair makes a sampling device.
struct SimOptions {
    bool sampler = false;           // default replies of a sampling device
    std::string model;              // model reply; empty: "A277", or "V123" for the sampler
    std::string version;            // version reply; empty: "S77", or "S01" for the sampler
    std::int64_t replyDelayMs = 0;  // replies leave this long after their command
    Stage slowStage = Stage::None;  // only the replies of this stage are late; None: all
    Stage silentFrom = Stage::None;
    bool splitOk = false;             // "OK" goes out as "O", then "K"
    bool splitReplies = false;        // every reply goes out in two writes
    int garbageBytes = 0;             // bytes of noise before each reply
    bool noCompletion = false;        // no "C" after frames
    int vanishAfterFrames = 0;        // the device disappears after this many frames; 0: never
    std::int64_t returnAfterMs = -1;  // a vanished device comes back after this long; -1: never
    std::int64_t splitGapMs = 20;     // time between the two writes of a split reply
    bool recordHistory = true;        // keep events, steps and violations for queries
};

struct SimEvent {
    double t = 0;  // seconds since the simulator started
    KeyEvent event;
    std::string form;  // "packed" or "sampled"
};

struct SimNote {
    double t = 0;
    std::string text;
};

class VirtualTransmitter {
public:
    explicit VirtualTransmitter(SimOptions options);
    ~VirtualTransmitter();
    VirtualTransmitter(const VirtualTransmitter&) = delete;
    VirtualTransmitter& operator=(const VirtualTransmitter&) = delete;

    // Creates the pty. False with a reason on failure.
    bool Open(std::string* error);
    // Path of the pty end the host opens.
    const std::string& DevicePath() const { return devicePath_; }

    // A symlink at `path` to the device; removed again at destruction. An
    // existing entry is left alone (false, *existed set) unless `replace`
    // is given and it is a symlink: then it is put back on removal.
    bool CreateLink(const std::string& path, std::string* error, bool replace = false,
                    bool* existed = nullptr);
    // The entry comN of the ports folder (created if missing), likewise.
    bool CreatePortEntry(std::int32_t port, std::string* error, bool replace = false,
                         bool* existed = nullptr);
    // Removes the links that still point to the device; restores replaced ones.
    void RemoveLinks();

    // Driven use: handles what the host has sent and sends due replies,
    // waiting up to timeoutMicros for input. True when bytes moved.
    bool Poll(int timeoutMicros);

    // Driven use on a manual clock: a pty may pass bytes on a little later
    // than they were written, which would look like a host that hurries.
    // Polls until `total` bytes have come in since Open (or the device is
    // gone, or a second of real time has passed), so they are seen at the
    // clock reading at which the host wrote them.
    void PollUntilReceived(std::int64_t total);

    // Threaded use: Poll in a thread of its own until Stop.
    void Start();
    void Stop();

    // The device disappears: the host's end hangs up, and the links dangle
    // as after an unplug (at a name no later pty can take).
    void Hangup();
    // The device comes back on a new pty, idle, its links pointing there.
    bool Return(std::string* error);
    bool IsPresent() const;
    // Raw bytes to the host, outside the dialogue (noise, floods).
    void Inject(const std::vector<std::uint8_t>& bytes);

    // Called on the polling thread as things happen.
    std::function<void(const SimEvent&)> onEvent;
    std::function<void(const SimNote&)> onStep;
    std::function<void(const SimNote&)> onViolation;

    std::vector<SimEvent> Events() const;
    std::vector<SimNote> Steps() const;
    std::vector<SimNote> Violations() const;
    bool HasStep(const std::string& text) const;
    std::int64_t CountSteps(const std::string& text) const;
    std::int64_t BytesReceived() const;
    std::int64_t ViolationCount() const;
    // The violations seen, one line each ("" when the dialogue was right).
    std::string ViolationLines() const;
    std::int64_t FrameCount() const;
    const std::string& Model() const { return model_; }
    const std::string& Version() const { return version_; }
    bool IsPackedCodeDevice() const { return packed_; }

    // The clock the simulator reads (ClockNow by default). In threaded use
    // with a manual clock installed elsewhere, give it a clock of its own.
    std::function<ClockTicks()> now = [] { return ClockNow(); };

private:
    enum class Parse { Command, Config1, PackedCode, SampleData };
    // Where the dialogue stands, from the device's side.
    enum class Phase {
        PoweredOn,     // nothing yet: a wake-up comes first
        Awake,         // wake-up seen: "R"
        Handshaken,    // "OK" answered: "V"
        Identified,    // model reply sent: "S", 300 ms on
        Sampling,      // version reply sent: 05 00, 250 ms on
        Configured1,   // 05 00: "$" (packed) or "%" (sampling)
        Configured2,   // "$": "%"
        Working,       // key frames
        WorkingAwake,  // wake-up in the working mode: "R" leaves it
        Left,          // working mode left: "R" again until "OK" is seen
    };
    // What a reply completes once its last byte has left.
    enum class ReplyKind { Other, Model, Version, Completion };
    struct PendingWrite {
        ClockTicks due;
        std::vector<std::uint8_t> bytes;
        ReplyKind kind = ReplyKind::Other;
    };
    // When a received byte arrived: after the last empty read, no later
    // than the read that returned it.
    struct Arrival {
        ClockTicks earliest = 0;
        ClockTicks latest = 0;
    };

    void HandleByte(std::uint8_t b);
    void HandleCommand(std::uint8_t b);
    void HandleHandshake();
    void HandleConfig1();
    bool AcceptFrame(bool packedForm);
    void Complete();
    static const char* PhaseName(Phase phase);
    bool InOrder(Phase expected, const char* what);
    void CheckGap(ClockTicks since, std::int64_t minimumMs, const char* what, const char* after);
    void SentReply(ReplyKind kind);
    void MovePendingDue(ClockTicks t);
    void FinishPackedCode();
    void FinishSampleData();
    void EnterStage(Stage stage);
    void Reply(const std::string& text, ReplyKind kind = ReplyKind::Other);
    void Send(const std::vector<std::uint8_t>& bytes);
    void FlushOutput();
    void Step(const std::string& text);
    void Violation(const std::string& text);
    void Key(const KeyEvent& event, const char* form);
    double Seconds() const;
    bool PollLocked(int timeoutMicros);
    void HangupLocked();
    bool OpenPty(std::string* error);
    bool ReturnLocked(std::string* error);
    // Where the links point while the device is away: a name no device has.
    std::string VanishedTarget() const;
    void CountFrame();

    SimOptions options_;
    std::string model_;
    std::string version_;
    bool packed_ = false;
    int master_ = -1;
    int slaveHold_ = -1;  // keeps the pty up while the host has it closed
    std::string devicePath_;
    struct OwnLink {
        std::string path;
        std::string replaced;  // target of the symlink it took the place of; "" if none
    };
    std::vector<OwnLink> links_;
    ClockTicks start_ = 0;

    Parse parse_ = Parse::Command;
    std::vector<std::uint8_t> frame_;
    int zeros_ = 0;
    Phase phase_ = Phase::PoweredOn;
    Stage stage_ = Stage::None;  // of the command answered last
    Arrival now_;                // of the byte being handled
    ClockTicks lastEmptyRead_ = 0;
    std::int64_t reads_ = 0;  // reads that returned bytes
    Arrival wakeUp_;          // the last wake-up
    Arrival lastConfig_;      // the last configuration command
    Arrival lastR_;           // the last "R" after leaving the working mode
    ClockTicks modelSent_ = 0;
    ClockTicks versionSent_ = 0;
    bool codeInFlight_ = false;             // a packed code whose "C" has not left yet
    std::int64_t completionAfterRead_ = 0;  // reads done when the last "C" left
    std::int64_t violationCount_ = 0;
    std::int64_t frameCount_ = 0;
    std::int64_t frameRead_ = 0;  // the read that brought the current frame's command byte
    bool silent_ = false;
    std::deque<PendingWrite> pending_;
    std::deque<std::uint8_t> output_;
    std::int64_t bytesReceived_ = 0;
    int frames_ = 0;
    ClockTicks returnDue_ = -1;  // when a vanished device comes back; -1: not planned

    std::vector<SimEvent> events_;
    std::vector<SimNote> steps_;
    std::vector<SimNote> violations_;

    mutable std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

}  // namespace ombrix::irsim
