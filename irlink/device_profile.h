#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The transmitter personalities the link knows, as data: a new one is a row
// and, where its frames differ, an encoder.
namespace ombrix {

struct LinkCommand {
    const std::uint8_t* bytes;
    std::int32_t count;
};

// How a frame goes out: a packed code (81 and four bytes) is written when
// handed over, sample data (03, the samples, FF FF) by the next step.
enum class FrameForm { PackedCode, SampleData };

struct DeviceProfile {
    const char* name;
    // The model and version replies that select the row; null: any pair no
    // other row takes.
    const char* model;
    const char* version;
    // Written one by one after the version reply, a gap apart.
    std::span<const LinkCommand> configuration;
    FrameForm frames;
    // The frame body of a 30-slot key pattern.
    std::vector<std::uint8_t> (*encodeFrame)(const std::string& pattern);
    bool awaitsCompletion;  // a "C" follows each frame before the next may go
    bool takesDollar;       // '$' may be written to it
};

std::span<const DeviceProfile> DeviceProfiles();

// The row of `profiles` the replies select; the catch-all row when none
// names them, and before they are known.
const DeviceProfile& SelectDeviceProfile(std::span<const DeviceProfile> profiles, const std::string& model,
                                         const std::string& version);

}  // namespace ombrix
