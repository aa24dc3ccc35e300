// Application: the settings kept from one run to the next.
#include <filesystem>
#include <system_error>

#include "app/application.h"
#include "keyboard/fm77av_key.h"
#include "window/host_key.h"

namespace ombrix {

void Application::RestoreSettings(const Settings& kept) {
    settings = kept;
    ApplySettings();
    applySettingsAtReady = true;
}

void Application::ApplySettings() {
    // No mode while no port opened: the kept one comes with the connection.
    if (GetInputMode() != kModeNone) SetInputMode(settings.inputMode);
    SetAutoStop(settings.autoStop);
    SetAutoFire(settings.autoFire);
    KeyMap().SetZxcSpaces(settings.zxcSpaces);
    switch (settings.arrows) {
        case ArrowMapping::Cursor:
            KeyMap().SetArrowsToCursor();
            SetArrowDiagonals(false);
            break;
        case ArrowMapping::Numpad:
            KeyMap().SetArrowsToNumpad();
            SetArrowDiagonals(false);
            break;
        case ArrowMapping::Diagonal:
            KeyMap().ClearArrows();
            SetArrowDiagonals(true);
            break;
    }
}

Settings Application::ShownSettings() const {
    Settings next = settings;
    if (GetInputMode() != kModeNone) next.inputMode = GetInputMode();
    next.autoStop = IsAutoStop();
    next.autoFire = IsAutoFire();
    next.zxcSpaces = KeyMap().TargetFor(hostkey::Z) == fmkey::LEFT_SPACE;
    const Fm77avKey up = KeyMap().TargetFor(hostkey::UP);
    next.arrows = HasArrowDiagonals()  ? ArrowMapping::Diagonal
                  : up == fmkey::NUM_8 ? ArrowMapping::Numpad
                                       : ArrowMapping::Cursor;
    return next;
}

void Application::CaptureSettings() {
    KeepSettings(ShownSettings());
}

// Every connection resets the options; until the first Ready (the start-up
// search, a port or the demo chosen, a retry) the kept ones are shown again.
void Application::HoldKeptOptions() {
    if (applySettingsAtReady && ShownSettings() != settings) ApplySettings();
}

// The first Ready of a connection: the start's options again (the connection
// reset them), and the port, unless it is the demo device's.
void Application::NoteReadyPort() {
    if (applySettingsAtReady) {
        applySettingsAtReady = false;
        ApplySettings();
    }
    if (demoRunning || portChooser.Current() < 0) return;
    Settings next = settings;
    next.port = portChooser.Current();
    KeepSettings(next);
}

void Application::TypeFile(const std::string& fileName, std::uint64_t lineWaitMs) {
    StartAutoType(fileName, lineWaitMs);
    if (fileName.empty() || !IsAutoTyping()) return;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(fileName, error).parent_path();
    if (error || folder.empty()) return;
    Settings next = settings;
    next.lastFolder = folder.string();
    KeepSettings(next);
}

void Application::NoteWindowPlace(const WindowPlace& place) {
    Settings next = settings;
    next.window = place;
    KeepSettings(next);
}

void Application::KeepSettings(const Settings& next) {
    if (next == settings) return;
    settings = next;
    if (services.saveSettings) services.saveSettings(settings);
}

}  // namespace ombrix
