#pragma once

#include <cstdint>
#include <string>

// What the virtual transmitter is (its personality) and how it misbehaves
// (its faults), apart from where it is reached.
namespace ombrix::irsim {

// Stages of the dialogue, in order; a device silent from a stage answers
// nothing from there on.
enum class Stage { None, Handshake, Model, Version, Frames, Close };

const char* StageName(Stage stage);
// Stage of a name ("handshake", "model", "version", "frames", "close").
bool StageFromName(const std::string& name, Stage* stage);

// The replies select the device's profile (sim_profiles.h): the
// packed-code device exactly when they are "A277" and "S77"; any other pair
// makes a sampling device.
struct SimPersonality {
    bool sampler = false;  // default replies of a sampling device
    std::string model;     // model reply; empty: "A277", or "V123" for the sampler
    std::string version;   // version reply; empty: "S77", or "S01" for the sampler
};

struct SimFaults {
    std::int64_t replyDelayMs = 0;  // replies leave this long after their command
    Stage slowStage = Stage::None;  // only the replies of this stage are late; None: all
    Stage silentFrom = Stage::None;
    bool splitOk = false;             // "OK" goes out as "O", then "K"
    bool splitReplies = false;        // every reply goes out in two writes
    int garbageBytes = 0;             // bytes of noise before each reply
    bool noCompletion = false;        // no "C" after frames
    int completionLostAt = 0;         // the "C" of this frame (from 1) is lost; 0: none
    int vanishAfterFrames = 0;        // the device disappears after this many frames; 0: never
    int muteAfterFrames = 0;          // answers nothing after this many frames (a hang); 0: never
    std::int64_t returnAfterMs = -1;  // a vanished device comes back after this long; -1: never
    // This long after the first reply it withheld (silent, no "C"), the
    // device is switched off and on: it vanishes, comes back after
    // returnAfterMs (at once when -1) and answers everything from then on.
    std::int64_t powerCycleAfterMs = -1;
    std::size_t splitAfter = 0;    // a split reply's first write has this many bytes; 0: half
    std::int64_t splitGapMs = 20;  // time between the two writes of a split reply
};

struct SimOptions : SimPersonality, SimFaults {
    bool recordHistory = true;  // keep events, steps and violations for queries
};

}  // namespace ombrix::irsim
