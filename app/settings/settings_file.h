#pragma once

#include <string>
#include <vector>

#include "app/settings/settings.h"

namespace ombrix {

struct SettingsLoad {
    Settings settings;
    std::vector<Message> problems;
    // Where the damaged file went (settings.bad beside it, else a free
    // settings.bad.N); empty when it stayed, and then nothing may replace it.
    std::string keptAs;
    bool MayReplace() const { return problems.empty() || !keptAs.empty(); }
};

// Reads the settings file; a missing or empty one gives the defaults. A
// damaged one gives its good values, the defaults for the rest, and is moved
// to settings.bad (replacing an older one) or, where that name cannot be
// had, to the first free settings.bad.N, so nothing of it is lost.
SettingsLoad LoadSettingsFile(const std::string& path);

// Writes the settings in one step: a temporary file of this instance beside
// it, then a rename over it, so two instances writing at once leave the one
// that came last, whole. False, with the reason, when it cannot.
bool SaveSettingsFile(const std::string& path, const Settings& settings, std::string* reason);

}  // namespace ombrix
