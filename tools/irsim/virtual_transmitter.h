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
#include "irdevice/device_dialogue.h"
#include "irdevice/sim_options.h"
#include "keyboard/fm77av_key.h"

// The device dialogue (DeviceDialogue) on a pseudo-terminal: the host opens
// the pty's other end (directly, through a ports-folder entry or any
// symlink) as its serial port. This side keeps the pty, its links, the
// hang-up and return, the polling and its thread, and the history.
namespace ombrix::irsim {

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
    const std::string& Model() const { return dialogue_.Model(); }
    const std::string& Version() const { return dialogue_.Version(); }
    bool IsPackedCodeDevice() const { return dialogue_.IsPackedCodeDevice(); }
    const SimProfile& Profile() const { return dialogue_.Profile(); }

    // The clock the simulator reads (ClockNow by default). In threaded use
    // with a manual clock installed elsewhere, give it a clock of its own.
    std::function<ClockTicks()> now = [] { return ClockNow(); };

private:
    void FlushOutput();
    void Step(const std::string& text);
    void Violation(const std::string& text);
    // Hands what the dialogue has due to the host.
    void SendDue();
    double Seconds(ClockTicks t) const;
    void Key(ClockTicks t, const KeyEvent& event, const char* form);
    void Step(ClockTicks t, const std::string& text);
    void Violation(ClockTicks t, const std::string& text);
    bool PollLocked(int timeoutMicros);
    void HangupLocked();
    bool OpenPty(std::string* error);
    bool ReturnLocked(std::string* error);
    // Where the links point while the device is away: a name no device has.
    std::string VanishedTarget() const;

    SimOptions options_;
    DeviceDialogue dialogue_;
    int master_ = -1;
    int slaveHold_ = -1;    // keeps the pty up while the host has it closed
    int formerSlave_ = -1;  // the gone device's end, while it is away
    std::string devicePath_;
    struct OwnLink {
        std::string path;
        std::string replaced;  // target of the symlink it took the place of; "" if none
    };
    std::vector<OwnLink> links_;
    ClockTicks start_ = 0;
    ClockTicks lastEmptyRead_ = 0;
    std::int64_t violationCount_ = 0;
    std::deque<std::uint8_t> output_;
    std::int64_t bytesReceived_ = 0;
    ClockTicks returnDue_ = -1;  // when a vanished device comes back; -1: not planned

    std::vector<SimEvent> events_;
    std::vector<SimNote> steps_;
    std::vector<SimNote> violations_;

    mutable std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

}  // namespace ombrix::irsim
