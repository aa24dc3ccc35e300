// Application: the game pads, read with the held keys, and their map.
#include <algorithm>
#include <string>
#include <utility>

#include "app/application.h"
#include "base/user_message.h"
#include "keyboard/key_map_file.h"

namespace ombrix {
namespace {

// The order in which NextPadPreset steps; the 3 in its remainder is the length of this array and
// must change with it.
constexpr PadPreset kPresetCycle[] = {PadPreset::Numpad, PadPreset::Cursor, PadPreset::None};
constexpr std::int64_t kMapLookMs = 1000;

}  // namespace

void Application::WatchMapFiles(std::string padMapPath, std::string keyMapPath) {
    padMapFile = WatchedFile(std::move(padMapPath));
    keyMapFile = WatchedFile(std::move(keyMapPath));
    // Clearing the flag skips the one-second wait, so new paths are read within this call.
    mapsLooked = false;
    LookAtMapFiles();
}

void Application::LookAtMapFiles() {
    const ClockTicks now = ClockNow();
    // With the last look at 5000 ms, a call at 5400 returns and one at 6000 goes ahead. A cleared
    // mapsLooked lets the look through at any time.
    if (mapsLooked && ElapsedMilliseconds(lastMapLook, now) < kMapLookMs) return;
    mapsLooked = true;
    lastMapLook = now;
    for (WatchedFile* file : {&padMapFile, &keyMapFile}) {
        const std::optional<WatchedFile::Change> change = file->TakeChange();
        if (!change) continue;
        // Only adds a message: the change's text is still put to use below, as for a file within
        // the limit.
        if (change->tooLarge) {
            Report(MessageId::MapFileTooLarge, {{"file", file->Path()},
                                                {"size", std::to_string(change->size)},
                                                {"limit", std::to_string(WatchedFile::kMaxBytes)}});
        }
        if (file == &padMapFile) {
            UsePadMapText(change->text);
        } else {
            UseKeyMapText(change->text);
        }
    }
}

// The text is kept so that a change of preset can parse it again without reading the file. The
// parse here serves the messages; ApplyPadMap parses once more for the map, so changing the preset
// does not repeat them.
void Application::UsePadMapText(const std::string& text) {
    padMapText = text;
    const PadMapRead read = ParsePadMap(padMapText, settings.padPreset);
    for (const Message& problem : read.problems) {
        Report(MessageId::MapFileLineSkipped, {{"file", padMapFile.Path()}, {"problem", problem}});
    }
    if (read.overrides > 0) {
        Report(MessageId::PadMapRead,
               {{"file", padMapFile.Path()}, {"count", std::to_string(read.overrides)}});
    }
    ApplyPadMap();
}

// The panel's key options are applied again over the new map.
void Application::UseKeyMapText(const std::string& text) {
    const KeyMapRead read = ParseKeyMap(text);
    for (const Message& problem : read.problems) {
        Report(MessageId::MapFileLineSkipped, {{"file", keyMapFile.Path()}, {"problem", problem}});
    }
    if (!read.entries.empty()) {
        Report(MessageId::KeyMapRead,
               {{"file", keyMapFile.Path()}, {"count", std::to_string(read.entries.size())}});
    }
    // Called for an empty list too, so that entries deleted from the file do not linger.
    controller.KeyMap().SetUserEntries(read.entries);
    // Both calls pass the value already set; they matter for their effect on the map and must come
    // after SetUserEntries.
    controller.SetZxcSpaces(controller.HasZxcSpaces());
    controller.SetArrowMapping(controller.GetArrowMapping());
}

// Builds on settings.padPreset as it is now, so a new preset must be in the settings before this
// is called.
void Application::ApplyPadMap() {
    controller.Pads().SetMap(ParsePadMap(padMapText, settings.padPreset).map);
}

void Application::NextPadPreset() {
    const auto at = std::find(std::begin(kPresetCycle), std::end(kPresetCycle), settings.padPreset);
    // From Numpad at 0 the next is 1, Cursor; from None at 2 it is 3 % 3 = 0, Numpad again. A
    // preset not in the cycle starts at 0.
    const std::size_t next = at == std::end(kPresetCycle) ? 0 : (at - std::begin(kPresetCycle) + 1) % 3;
    Settings changed = settings;
    changed.padPreset = kPresetCycle[next];
    // Comes first because ApplyPadMap and the report below read the preset from the settings, not
    // from `changed`.
    KeepSettings(changed);
    ApplyPadMap();
    Report(MessageId::PadPresetChosen, {{"preset", PadPresetName(settings.padPreset)}});
}

void Application::ReadPads() {
    if (!services.input.readPads) return;
    TavnPadReadout readout;
    services.input.readPads(&readout);
    // The time and the interval are noted at every reading, even one that brings no change.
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
    // Goes through every slot, including those without a pad, whose state is empty, so the
    // controller also hears of a pad that has gone.
    for (std::size_t slot = 0; slot < readout.pads.size(); ++slot) {
        if (!learning.IsOn()) {
            controller.ProcessPad(slot, readout.pads[slot]);
            continue;
        }
        LearnPadButtons(slot, readout.pads[slot]);
        controller.ProcessPad(slot, std::nullopt);  // named, not held
    }
}

}  // namespace ombrix
