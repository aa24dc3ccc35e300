// Application: the settings kept from one run to the next.
#include <filesystem>
#include <system_error>

#include "app/application.h"
#include "app/typing_resume.h"
#include "base/user_message.h"
#include "keyboard/fm77av_key.h"
#include "window/host_key.h"

namespace ombrix {

// Assigns the kept values directly, not through KeepSettings, so what was just loaded is not saved
// straight back.
void Application::RestoreSettings(const Settings& kept) {
    settings = kept;
    ApplySettings();
    applySettingsAtReady = true;
}

void Application::ApplySettings() {
    // No mode while no port opened: the kept one comes with the connection.
    if (controller.GetInputMode() != kModeNone) controller.SetInputMode(settings.inputMode);
    controller.SetAutoStop(settings.autoStop);
    controller.SetAutoFire(settings.autoFire);
    controller.SetZxcSpaces(settings.zxcSpaces);
    ApplyPadMap();
    controller.SetArrowMapping(settings.arrows);
}

Settings Application::ShownSettings() const {
    Settings next = settings;
    if (controller.GetInputMode() != kModeNone) next.inputMode = controller.GetInputMode();
    next.autoStop = controller.IsAutoStop();
    next.autoFire = controller.IsAutoFire();
    next.zxcSpaces = controller.HasZxcSpaces();
    next.arrows = controller.GetArrowMapping();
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
    // Comes after the options are applied, so a demo connection gets them too; only the port is
    // left out.
    if (demoRunning || portChooser.Current() < 0) return;
    Settings next = settings;
    next.port = portChooser.Current();
    KeepSettings(next);
}

AutoTypeStart Application::TypeFile(const std::string& fileName, const TypingPace& pace,
                                    std::uint64_t fromLine) {
    const AutoTypeStart started = controller.StartAutoType(fileName, pace, fromLine);
    typingEndsSeen = controller.AutoTyping().Endings();
    if (started != AutoTypeStart::Started) return started;
    resumeOffered = false;
    typingPoint = ResumePointOf(fileName, fromLine);
    Settings next = settings;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(fileName, error).parent_path();
    if (!error && !folder.empty()) next.lastFolder = folder.string();
    // Remembered from its first line on: a crash before the first line ends resumes it too.
    if (typingPoint) next.resume = typingPoint;
    KeepSettings(next);
    return started;
}

void Application::NoteTextStarted() {
    typingEndsSeen = controller.AutoTyping().Endings();
    typingPoint.reset();
    if (controller.IsAutoTyping()) resumeOffered = false;
}

void Application::NoteTypingProgress() {
    const AutoTyper& typer = controller.AutoTyping();
    if (typer.Endings() != typingEndsSeen) {
        typingEndsSeen = typer.Endings();
        if (typingPoint && !typer.LastEnd().stopped && settings.resume) {
            Settings next = settings;
            next.resume.reset();
            KeepSettings(next);
        }
        typingPoint.reset();
        return;
    }
    if (!typingPoint || !typer.IsTyping()) return;
    // Written when a line is done, not for every key.
    ResumePoint point = *typingPoint;
    point.line = typer.FirstOpenLine();
    if (settings.resume == point) return;
    Settings next = settings;
    next.resume = point;
    KeepSettings(next);
}

void Application::OfferResume() {
    if (!settings.resume || controller.IsAutoTyping()) return;
    const ResumeFile file = LookAtResumeFile(*settings.resume);
    ReportResumeOffer(*settings.resume, file);
    resumeOffered = file != ResumeFile::Gone;
}

// Refused when nothing is kept or the file no longer types from there; the
// reason is the one the message line gave.
RequestOutcome Application::ResumeTyping() {
    if (!settings.resume) return RequestOutcome::Refused(MessageId::RefusedNothingToResume);
    const ResumePoint point = *settings.resume;
    const ResumeFile file = LookAtResumeFile(point);
    if (file == ResumeFile::Gone) {
        ReportResumeOffer(point, file);
        resumeOffered = false;
        return RequestOutcome::Refused(MessageId::ResumeFileGone);
    }
    if (file == ResumeFile::Changed) {
        Report(MessageId::ResumeFileChanged,
               {{"name", BaseNameOf(point.file)}, {"line", std::to_string(point.line)}});
    }
    if (TypeFile(point.file, Pace(true), point.line) == AutoTypeStart::Started) return RequestOutcome::Done();
    return RequestOutcome::Refused(LatestUserMessage().id);
}

TypingPace Application::Pace(bool basic) const {
    return TypingPace{basic ? settings.lineWaitMs : 0, settings.charWaitMs};
}

void Application::SetTypingWaits(std::optional<std::uint64_t> lineWaitMs,
                                 std::optional<std::uint64_t> charWaitMs) {
    Settings next = settings;
    if (lineWaitMs) next.lineWaitMs = static_cast<std::uint32_t>(*lineWaitMs);
    if (charWaitMs) next.charWaitMs = static_cast<std::uint32_t>(*charWaitMs);
    KeepSettings(next);
}

void Application::NoteWindowPlace(const WindowPlace& place) {
    Settings next = settings;
    next.window = place;
    KeepSettings(next);
}

// Callers change a copy and pass it in; changing the member itself would make this comparison find
// no difference and skip the save.
void Application::KeepSettings(const Settings& next) {
    if (next == settings) return;
    settings = next;
    if (services.saveSettings) services.saveSettings(settings);
}

}  // namespace ombrix
