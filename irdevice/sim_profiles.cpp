/*
 * Picks a device profile by its model and version replies, from the built-in table or a span the
 * caller passes.
 */
#include "irdevice/sim_profiles.h"

namespace ombrix::irsim {
namespace {

constexpr SimProfile kProfiles[] = {
    {"packed-code", "A277", "S77", "A277", "S77", "$%", FrameForm::PackedCode, true},
    {"sampling", nullptr, nullptr, "V123", "S01", "%", FrameForm::SampleData, false},
};

}  // namespace

std::span<const SimProfile> SimProfiles() {
    return kProfiles;
}

const SimProfile& FallbackSimProfile(std::span<const SimProfile> profiles) {
    for (const SimProfile& p : profiles) {
        if (p.model == nullptr) return p;
    }
    // Needs a span that is not empty, as back() has nothing to return otherwise.
    return profiles.back();
}

const SimProfile& SelectSimProfile(std::span<const SimProfile> profiles, const std::string& model,
                                   const std::string& version) {
    for (const SimProfile& p : profiles) {
        // Both replies must match: A277 with S01 misses the packed-code row and ends in the
        // fallback.
        if (p.model != nullptr && model == p.model && version == p.version) return p;
    }
    return FallbackSimProfile(profiles);
}

}  // namespace ombrix::irsim
