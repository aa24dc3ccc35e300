#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irdevice/sim_options.h"
#include "irdevice/sim_profiles.h"
#include "keyboard/fm77av_key.h"

// The device's side of the transmitter dialogue as a function of the bytes
// it receives and when they arrived: its replies with the times they are due,
// the keys it transmits, and every step the host takes out of order or too
// soon. No port: a pty (VirtualTransmitter) or an in-process serial device
// (InProcessDevice) carries the bytes.
namespace ombrix::irsim {

// When received bytes arrived: after the last look that found nothing, no
// later than the look that found them.
struct Arrival {
    ClockTicks earliest = 0;
    ClockTicks latest = 0;
};

class DeviceDialogue {
public:
    DeviceDialogue(const SimPersonality& personality, const SimFaults& faults,
                   std::span<const SimProfile> profiles = SimProfiles());

    // The bytes of one read, all arrived within `arrival`. Replies are timed
    // from arrival.latest. Bytes after the device vanishes are not seen.
    void Receive(const std::uint8_t* bytes, std::size_t count, Arrival arrival);
    // The reply bytes due by `now`, in order; they count as sent at `now`
    // (a "C" as seen from then on), so a carrier takes them as the host
    // can read them.
    std::vector<std::uint8_t> TakeDue(ClockTicks now);
    // When the next reply falls due; none when nothing waits.
    std::optional<ClockTicks> NextDue() const;

    // The fault "vanish after N frames" struck: the carrier hangs up.
    bool Vanished() const { return vanished_; }
    // The fault "switched off and on" falls due at `now`: the device has
    // vanished (once), and answers everything once powered on again.
    bool PowerCycleDue(ClockTicks now);
    std::optional<ClockTicks> NextPowerCycle() const { return powerCycleDue_; }
    // The line went away: replies not yet sent are lost.
    void Unplugged();
    // Plugged in again: a fresh device, idle, that has not vanished.
    void PowerOn();

    const std::string& Model() const { return model_; }
    const std::string& Version() const { return version_; }
    const SimProfile& Profile() const { return *profile_; }
    bool IsPackedCodeDevice() const { return profile_->frames == FrameForm::PackedCode; }
    std::int64_t FrameCount() const { return frameCount_; }

    // Called as things happen, with the clock reading they belong to.
    std::function<void(ClockTicks, const KeyEvent&, const char* form)> onKey;
    std::function<void(ClockTicks, const std::string&)> onStep;
    std::function<void(ClockTicks, const std::string&)> onViolation;

private:
    enum class Parse { Command, Config1, PackedCode, SampleData };
    // Where the dialogue stands, from the device's side.
    enum class Phase {
        PoweredOn,     // nothing yet: a wake-up comes first
        Awake,         // wake-up seen: "R"
        Handshaken,    // "OK" answered: "V"
        Identified,    // model reply sent: "S", 300 ms on
        Sampling,      // version reply sent: 05 00, 250 ms on
        Configuring,   // 05 00 seen: the profile's configuration commands in turn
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

    void HandleByte(std::uint8_t b);
    void HandleCommand(std::uint8_t b);
    void HandleHandshake();
    void HandleConfig1();
    void HandleConfiguration(std::uint8_t b);
    bool AcceptFrame(FrameForm form);
    void Complete();
    std::string PhaseName() const;
    bool InOrder(Phase expected, const std::string& what);
    void CheckGap(ClockTicks since, std::int64_t minimumMs, const std::string& what,
                  const std::string& after);
    void SentReply(ReplyKind kind, ClockTicks t);
    void FinishPackedCode();
    void FinishSampleData();
    void EnterStage(Stage stage);
    void Reply(const std::string& text, ReplyKind kind = ReplyKind::Other);
    void Step(const std::string& text);
    void Violation(const std::string& text);
    void CountFrame();

    SimFaults faults_;
    std::span<const SimProfile> profiles_;
    const SimProfile* profile_;
    std::string model_;
    std::string version_;

    Parse parse_ = Parse::Command;
    std::vector<std::uint8_t> frame_;
    int zeros_ = 0;
    Phase phase_ = Phase::PoweredOn;
    std::size_t configured_ = 0;  // configuration commands seen after 05 00
    Stage stage_ = Stage::None;   // of the command answered last
    Arrival now_;                 // of the byte being handled
    std::int64_t reads_ = 0;      // reads that brought bytes
    Arrival wakeUp_;              // the last wake-up
    Arrival lastConfig_;          // the last configuration command
    Arrival lastR_;               // the last "R" after leaving the working mode
    ClockTicks modelSent_ = 0;
    ClockTicks versionSent_ = 0;
    bool codeInFlight_ = false;             // a frame whose "C" has not left yet
    std::int64_t completionAfterRead_ = 0;  // reads done when the last "C" left
    std::int64_t frameCount_ = 0;
    std::int64_t frameRead_ = 0;  // the read that brought the current frame's command byte
    bool silent_ = false;
    bool vanished_ = false;
    int frames_ = 0;  // towards the vanishing fault
    std::optional<ClockTicks> powerCycleDue_;
    std::deque<PendingWrite> pending_;
};

}  // namespace ombrix::irsim
