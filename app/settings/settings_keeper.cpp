#include "app/settings/settings_keeper.h"

#include <cstdio>
#include <utility>

#include "app/settings/data_folders.h"
#include "app/settings/settings_file.h"
#include "base/user_message.h"

namespace ombrix {

SettingsKeeper::SettingsKeeper(std::string path, std::string folder)
    : path_(std::move(path)), folder_(std::move(folder)), saves_(!path_.empty()) {}

Settings SettingsKeeper::Load() {
    if (path_.empty()) return Settings{};
    const SettingsLoad load = LoadSettingsFile(path_);
    if (load.problems.empty()) return load.settings;
    for (const Message& problem : load.problems) {
        ReportOnConsole(MessageId::SettingsFileProblem, {{"file", path_}, {"problem", problem}});
    }
    if (load.MayReplace()) {
        Report(MessageId::SettingsDamagedAndKept,
               {{"problem", load.problems.front()}, {"kept", load.keptAs}});
    } else {
        saves_ = false;
        Report(MessageId::SettingsDamaged, {{"problem", load.problems.front()}});
    }
    return load.settings;
}

void SettingsKeeper::Save(const Settings& settings) {
    if (!saves_) return;
    std::string reason = "no folder for it";
    if (!folder_.empty() && EnsureFolder(folder_) && SaveSettingsFile(path_, settings, &reason)) {
        failedBefore_ = false;
        return;
    }
    if (failedBefore_) return;
    failedBefore_ = true;
    Report(MessageId::SettingsNotSaved, {{"path", path_}, {"reason", reason}});
}

}  // namespace ombrix
