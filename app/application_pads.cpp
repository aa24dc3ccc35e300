// Application: the game pads, read with the held keys, and their map.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "app/application.h"
#include "base/user_message.h"

namespace ombrix {
namespace {

constexpr PadPreset kPresetCycle[] = {PadPreset::Numpad, PadPreset::Cursor, PadPreset::None};

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    TellUser(line);
}

}  // namespace

void Application::UsePadMapFile(std::string path, std::string text) {
    padMapPath = std::move(path);
    padMapText = std::move(text);
    const PadMapRead read = ParsePadMap(padMapText, settings.padPreset);
    for (const std::string& problem : read.problems) {
        std::printf("%s: %s (skipped)\n", padMapPath.c_str(), problem.c_str());
    }
    if (!read.problems.empty()) {
        TellUser(padMapPath + ": " + read.problems.front() + " (skipped" +
                 (read.problems.size() > 1 ? "; more on the console)" : ")"));
    }
    if (read.overrides > 0) std::printf("%s: %zu pad bindings read.\n", padMapPath.c_str(), read.overrides);
    ApplyPadMap();
}

void Application::ApplyPadMap() {
    Pads().SetMap(ParsePadMap(padMapText, settings.padPreset).map);
}

void Application::NextPadPreset() {
    const auto at = std::find(std::begin(kPresetCycle), std::end(kPresetCycle), settings.padPreset);
    const std::size_t next = at == std::end(kPresetCycle) ? 0 : (at - std::begin(kPresetCycle) + 1) % 3;
    Settings changed = settings;
    changed.padPreset = kPresetCycle[next];
    KeepSettings(changed);
    ApplyPadMap();
    Say(std::string("Pad keys: ") + PadPresetName(settings.padPreset) + " preset.");
}

void Application::ReadPads() {
    if (!services.input.readPads) return;
    TavnPadReadout readout;
    services.input.readPads(&readout);
    lastPadRead = ClockNow();
    padPollMs = readout.pollMs;
    for (const TavnPadChange& change : readout.changes) {
        Say(change.connected
                ? "Pad connected: " + change.name + " (" + PadPresetName(settings.padPreset) + " preset)"
                : "Pad disconnected: " + change.name);
    }
    for (std::size_t slot = 0; slot < readout.pads.size(); ++slot) ProcessPad(slot, readout.pads[slot]);
}

}  // namespace ombrix
