/*
 * Keeps the table of known devices and picks the row that matches a device's model and version
 * replies. The link takes its configuration commands, frame encoder and completion handling from
 * that row.
 */
#include "irlink/device_profile.h"

#include "irlink/transmit_encoding.h"

namespace ombrix {
namespace {

constexpr std::uint8_t kConfiguration1[2] = {0x05, 0x00};
constexpr std::uint8_t kConfiguration2[1] = {'$'};
constexpr std::uint8_t kConfiguration3[1] = {'%'};

// The sampling device is sent the same commands; its '$' is held back by
// the '$' rule of the link's writes.
constexpr LinkCommand kConfiguration[] = {{kConfiguration1, 2}, {kConfiguration2, 1}, {kConfiguration3, 1}};

// Yields only the samples; the link adds the leading command byte and the terminator when it
// transmits.
std::vector<std::uint8_t> SampledFrame(const std::string& pattern) {
    return EncodeSampledPattern(ExpandPatternTo40(pattern), false);
}

constexpr DeviceProfile kProfiles[] = {
    {"packed-code", "A277", "S77", kConfiguration, FrameForm::PackedCode, EncodePackedCode, true, true},
    {"sampling", nullptr, nullptr, kConfiguration, FrameForm::SampleData, SampledFrame, false, false},
};

}  // namespace

std::span<const DeviceProfile> DeviceProfiles() {
    return kProfiles;
}

// Both replies must match: "A277" with any version but "S77" gets the sampling row. The list must
// not be empty, since its last row is the initial fallback. The result refers into the list, which
// must outlive it.
const DeviceProfile& SelectDeviceProfile(std::span<const DeviceProfile> profiles, const std::string& model,
                                         const std::string& version) {
    const DeviceProfile* fallback = &profiles.back();
    for (const DeviceProfile& p : profiles) {
        if (p.model == nullptr) {
            fallback = &p;
        } else if (model == p.model && version == p.version) {
            return p;
        }
    }
    return *fallback;
}

}  // namespace ombrix
