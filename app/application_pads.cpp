// Application: the game pads, read with the held keys, and their map.
#include <algorithm>
#include <string>
#include <utility>

#include "app/application.h"
#include "base/user_message.h"

namespace ombrix {
namespace {

constexpr PadPreset kPresetCycle[] = {PadPreset::Numpad, PadPreset::Cursor, PadPreset::None};

}  // namespace

void Application::UsePadMapFile(std::string path, std::string text) {
    padMapPath = std::move(path);
    padMapText = std::move(text);
    const PadMapRead read = ParsePadMap(padMapText, settings.padPreset);
    for (const std::string& problem : read.problems) {
        Report(MessageId::PadMapLineSkipped, {{"file", padMapPath}, {"problem", problem}});
    }
    if (read.overrides > 0) {
        Report(MessageId::PadMapRead, {{"file", padMapPath}, {"count", std::to_string(read.overrides)}});
    }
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
    Report(MessageId::PadPresetChosen, {{"preset", PadPresetName(settings.padPreset)}});
}

void Application::ReadPads() {
    if (!services.input.readPads) return;
    TavnPadReadout readout;
    services.input.readPads(&readout);
    lastPadRead = ClockNow();
    padPollMs = readout.pollMs;
    for (const TavnPadChange& change : readout.changes) {
        if (change.connected) {
            Report(MessageId::PadConnected,
                   {{"name", change.name}, {"preset", PadPresetName(settings.padPreset)}});
        } else {
            Report(MessageId::PadDisconnected, {{"name", change.name}});
        }
    }
    for (std::size_t slot = 0; slot < readout.pads.size(); ++slot) ProcessPad(slot, readout.pads[slot]);
}

}  // namespace ombrix
