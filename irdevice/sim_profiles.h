#pragma once

#include <cstddef>
#include <span>
#include <string>

// The simulator's own table of transmitter personalities, independent of the
// program's (irlink/device_profile.h), as its key table is.
namespace ombrix::irsim {

enum class FrameForm { PackedCode, SampleData };

struct SimProfile {
    const char* kind;  // "packed-code", "sampling": as the device's notes name it
    // The replies that select the row; null: any pair no other row takes.
    const char* model;
    const char* version;
    // The replies it gives unless told otherwise.
    const char* defaultModel;
    const char* defaultVersion;
    const char* configuration;  // the commands after 05 00, in order
    FrameForm frames;           // the only frame form it transmits
    bool sendsCompletion;       // "C" once a frame has left
};

std::span<const SimProfile> SimProfiles();

// The row the replies select from `profiles`; the catch-all row when none
// names them (the table ends with one).
const SimProfile& SelectSimProfile(std::span<const SimProfile> profiles, const std::string& model,
                                   const std::string& version);
// The catch-all row.
const SimProfile& FallbackSimProfile(std::span<const SimProfile> profiles);

}  // namespace ombrix::irsim
