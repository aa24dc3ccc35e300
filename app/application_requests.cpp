// Application: what a user asks, whichever way it came, and the actions
// behind the requests.
#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/ports/com_log_file.h"
#include "base/user_message.h"

namespace ombrix {
namespace {

// Typing starts only on a link that takes keys now.
bool NeedsReady(RequestKind kind) {
    // Stop, SetPaused and the kinds that change settings fall to the default, so Do carries them
    // out in any link state. A kind listed here is refused before the switch in Do and changes
    // nothing.
    switch (kind) {
        case RequestKind::ChooseFile:
        case RequestKind::TypeFile:
        case RequestKind::TypeText:
        case RequestKind::Paste:
        case RequestKind::Resume:
            return true;
        default:
            return false;
    }
}

// The requests whose change the settings keep.
bool ChangesSettings(RequestKind kind) {
    // A kind belongs here only if ShownSettings reads its value back from the controller;
    // otherwise CaptureSettings finds no difference and saves nothing. SetPaused is left out, so a
    // pause alone is not saved.
    switch (kind) {
        case RequestKind::SetMode:
        case RequestKind::SetAutoStop:
        case RequestKind::SetAutoFire:
        case RequestKind::SetZxcSpaces:
        case RequestKind::SetArrows:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Runs in a fixed order: the link check, one case, then the saving of changed settings. Resume,
// ChoosePort and LearnMapping replace the outcome with the answer of their own method; the other
// kinds leave it as constructed. The early refusals skip the saving step.
RequestOutcome Application::Do(const Request& request) {
    if (NeedsReady(request.kind) && controller.GetLinkState() != Ready)
        return RequestOutcome::Refused(MessageId::RefusedNotReady);
    RequestOutcome outcome;
    switch (request.kind) {
        case RequestKind::None:
            break;
        case RequestKind::Exit:
            RequestExit();
            break;
        case RequestKind::TapKey:
            controller.TapKey(request.value, request.shift, request.ctrl, request.graph);
            break;
        case RequestKind::PressKey:
            controller.PressKey(request.value);
            break;
        case RequestKind::ReleaseKey:
            controller.ReleaseKey(request.value);
            break;
        case RequestKind::RealignKanaLock:
            controller.RealignKanaLock();
            break;
        case RequestKind::SecretMessage:
            controller.SendSecretMessage();
            break;
        case RequestKind::SetMode:
            controller.SetInputMode(request.value);
            break;
        case RequestKind::SetPaused:
            controller.SetPaused(request.on);
            break;
        case RequestKind::SetAutoStop:
            controller.SetAutoStop(request.on);
            break;
        case RequestKind::SetAutoFire:
            controller.SetAutoFire(request.on);
            break;
        case RequestKind::SetZxcSpaces:
            controller.SetZxcSpaces(request.on);
            break;
        case RequestKind::SetArrows:
            controller.SetArrowMapping(static_cast<ArrowMapping>(request.value));
            break;
        case RequestKind::ChooseFile:
            StartChosenFile(request.value != 0);
            break;
        case RequestKind::TypeFile:
            // The line wait comes with the request, the character wait from the kept settings: a
            // request with 500 and a kept 20 give the pace {500, 20}.
            TypeFile(request.text, TypingPace{request.lineWaitMs, settings.charWaitMs}, request.fromLine);
            break;
        case RequestKind::TypeText:
            controller.StartAutoTypeText(request.bytes, TypingPace{request.lineWaitMs, settings.charWaitMs},
                                         TextSource{});
            // Has to follow the start. It takes over the current count of endings and drops
            // typingPoint, so NoteTypingProgress does not move a file's resume point along with
            // the lines of this text. The point already kept in the settings stays.
            NoteTextStarted();
            break;
        case RequestKind::Paste:
            StartPaste();
            break;
        case RequestKind::Resume:
            outcome = ResumeTyping();
            break;
        case RequestKind::Stop:
            controller.StopAutoType();
            break;
        case RequestKind::ChoosePort:
            outcome = ChoosePort(request.value);
            break;
        case RequestKind::StartDemo:
            // Needs both a search that found no transmitter and a startDemo service; one refusal
            // covers either lack.
            if (!NoTransmitterAnswers() || !services.startDemo)
                return RequestOutcome::Refused(MessageId::RefusedNoDemo);
            StartDemo();
            break;
        case RequestKind::SaveComLog:
            SaveComLog();
            break;
        case RequestKind::NextPadPreset:
            NextPadPreset();
            break;
        case RequestKind::LearnKeys:
            SetLearning(request.on);
            break;
        case RequestKind::LearnMapping:
            outcome = LearnMapping(request.value);
            break;
    }
    // Reads the values back from the controller, not from the request, so what is kept is what the
    // controller now holds. Setting an option to the value it already has writes nothing.
    if (ChangesSettings(request.kind)) CaptureSettings();
    return outcome;
}

RequestOutcome Application::ChoosePort(std::int32_t port) {
    const std::vector<std::int32_t>& ports = portChooser.Ports();
    const auto at = std::find(ports.begin(), ports.end(), port);
    if (at == ports.end()) return RequestOutcome::Refused(MessageId::RefusedNoSuchPort);
    // The request names a port by its number, the chooser by its position in the list: with ports
    // 3, 5 and 8, a request for 5 chooses position 1.
    portChooser.Choose(static_cast<std::size_t>(at - ports.begin()));
    return RequestOutcome::Done();
}

// The chooser is modal: what closed it is not the panel's. Cancelled, it
// stops the text being typed.
void Application::StartChosenFile(bool basic) {
    // Comes before the chooser opens, because OfferResume returns without an offer once a text is
    // being typed.
    OfferResume();
    // Without a selectFile service the name stays empty, which counts as a cancelled chooser.
    const std::string name = services.selectFile ? services.selectFile(settings.lastFolder) : std::string();
    IgnoreKeysHeldNow();
    if (name.empty()) {
        controller.StopAutoType();
    } else {
        // Goes through Do again so that the link is checked a second time: it may have left Ready
        // while the chooser was open.
        Do(Request::File(name, Pace(basic).lineWaitMs));
    }
    ignoreNextClick = true;
}

// A file dropped on the window is typed as with AUTO-TYPE(BASIC).
void Application::TypeDroppedFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    const bool ready = controller.GetLinkState() == Ready;
    // Only the first file is typed. This is told only on a Ready link, so that a drop about to be
    // refused does not first announce a file.
    if (ready && paths.size() > 1) {
        ReportOnConsole(MessageId::DropOfSeveral,
                        {{"count", std::to_string(paths.size())}, {"file", paths.front()}});
    }
    if (!Do(Request::File(paths.front(), Pace(true).lineWaitMs)).done)
        ReportOnConsole(MessageId::DropRefused);
}

void Application::StartPaste() {
    // A single zero byte is the empty text, closed as clipboard text is; it is what gets passed on
    // when there is no clipboard service.
    std::vector<std::uint8_t> bytes{0};
    try {
        if (services.clipboardText) bytes = services.clipboardText();
    } catch (const std::bad_alloc&) {
        ReportOnConsole(MessageId::PasteWithoutMemory);
        // Goes on with the empty text instead of returning, so the start and the bookkeeping below
        // run on this path too.
        bytes = {0};
    }
    controller.StartAutoTypeText(std::move(bytes), Pace(true),
                                 TextSource{{}, false, MessageId::ClipboardText});
    NoteTextStarted();
    ignoreNextClick = true;
}

// The message line says where the log went; the status line goes on showing the link.
void Application::SaveComLog() {
    std::vector<std::uint8_t> bytes;
    controller.CopyTrafficLog(bytes);
    const std::string result = SaveComLogFile(services.comLogPath, bytes);
    std::error_code failed;
    // The form with an error_code reports a failure there instead of throwing; the path is then
    // shown as it was configured.
    const std::filesystem::path full = std::filesystem::absolute(services.comLogPath, failed);
    const std::string where = failed ? services.comLogPath : full.string();
    Report(result == kComLogSaved ? MessageId::ComLogSaved : MessageId::ComLogNotSaved,
           {{"result", result}, {"where", where}});
}

}  // namespace ombrix
