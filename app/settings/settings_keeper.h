#pragma once

#include <string>

#include "app/settings/settings.h"

namespace ombrix {

// The settings file of a run: read once at the start, written whenever the
// settings change. A damaged file is said once (console and message line); one
// that could not be set aside is never replaced, so nothing is saved in that
// run. A save that fails is said once, and again only after one succeeded.
// Without a file (--no-settings) nothing is read or written.
class SettingsKeeper {
public:
    // path: the file; folder: made when missing, before each save. An empty
    // path keeps no settings.
    SettingsKeeper(std::string path, std::string folder);

    // The kept settings (the defaults without a file or when it is missing).
    Settings Load();
    void Save(const Settings& settings);
    // False without a file, or when a damaged one stayed in place.
    bool Saves() const { return saves_; }

private:
    std::string path_;
    std::string folder_;
    bool saves_;
    bool failedBefore_ = false;
};

}  // namespace ombrix
