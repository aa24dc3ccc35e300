// Ombrix: the entry function, start-up, the main loop and tear-down.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_services.h"
#include "app/application.h"
#include "app/application_control.h"
#include "app/check_command.h"
#include "app/command_line.h"
#include "app/control/control_client.h"
#include "app/control/control_endpoint.h"
#include "app/control/control_service.h"
#include "app/desktop/console_tee.h"
#include "app/desktop/desktop_services.h"
#include "app/desktop/user_language.h"
#include "app/desktop/utf8_console.h"
#include "app/map_file_save.h"
#include "app/panel/panel_layout.h"
#include "app/settings/data_folders.h"
#include "app/settings/log_file.h"
#include "app/settings/session_log.h"
#include "app/settings/settings_keeper.h"
#include "app/turn_wait.h"
#include "base/clock.h"
#include "base/user_message.h"
#include "base/version.h"
#include "gui/widget_draw.h"
#include "irdevice/in_process_transmitter.h"
#include "irlink/port_names.h"
#include "irlink/serial_port.h"
#include "keyboard/auto_type_file.h"
#include "render/pixel_scale.h"
#include "render/renderer_set.h"
#include "render/vek_gl.h"
#include "window/tavn.h"
#include "window/tavn_pad.h"

namespace {

// The panel uses the position of queued events only: an empty queue is
// answered without asking where the cursor is, which costs round trips to
// the window system (under Wine several a turn).
int NextQueuedMouseEvent(int* left, int* middle, int* right, int* x, int* y) {
    if (TavnMouseEventQueued()) return TavnNextMouseEvent(left, middle, right, x, y);
    *left = *middle = *right = *x = *y = 0;
    return TavnMouseNone;
}

// The demo transmitter's port: the first, as on a PC with one serial port.
constexpr std::int32_t kDemoPort = 1;

std::unique_ptr<ombrix::irsim::InProcessTransmitter> g_demo;

// The demo transmitter, made when first asked for; its keys and any
// violation go to the console and the message line.
ombrix::OwnPort StartDemoTransmitter() {
    if (!g_demo) {
        g_demo = std::make_unique<ombrix::irsim::InProcessTransmitter>();
        g_demo->onKey = [](const std::string& line) {
            ombrix::Report(ombrix::MessageId::DemoKey, {{"line", line}});
        };
        g_demo->onViolation = [](const std::string& text) {
            ombrix::Report(ombrix::MessageId::DemoViolation, {{"text", text}});
        };
    }
    return {kDemoPort, [] { return g_demo->OpenDevice(); }};
}

// While the demo runs its port is the only one there is.
std::vector<std::int32_t> DemoPortOnly(std::vector<std::string>* identities) {
    if (identities) {
        identities->assign(static_cast<std::size_t>(ombrix::kLastPort) + 1, std::string());
        (*identities)[kDemoPort] = "in-process";
    }
    return {kDemoPort};
}

ombrix::AppServices WindowServices() {
    ombrix::AppServices services;
    services.input.nextKey = TavnNextKey;
    services.input.nextChar = TavnNextChar;
    services.input.nextMouseEvent = NextQueuedMouseEvent;
    services.input.isKeyDown = TavnIsKeyDown;
    services.input.nextDrop = TavnNextDrop;
    services.input.lastKeyModifiers = TavnLastKeyModifiers;
    services.input.readPads = TavnPadRead;
    services.input.recordKeyCodes = TavnRecordKeyCodes;
    services.input.nextKeyCodes = TavnNextKeyCodes;
    services.saveMapEntry = ombrix::SaveMapFileEntry;
    services.selectFile = ombrix::SelectFile;
    services.clipboardText = ombrix::GetClipboardText;
    // Why ports did not open, as last told: the look says it again only when it changes.
    auto reasons = std::make_shared<ombrix::SerialPort::OpenReasons>();
    services.enumeratePorts = [reasons] {
        if (g_demo) return DemoPortOnly(nullptr);
        return ombrix::SerialPort::FindOpenablePorts(true, reasons.get());
    };
    services.findPortsQuietly = [reasons](const std::vector<std::int32_t>& known,
                                          std::vector<std::string>* identities, std::int32_t only) {
        if (g_demo) return DemoPortOnly(identities);
        return ombrix::SerialPort::LookForPorts(known, reasons.get(), identities, only);
    };
    services.startDemo = StartDemoTransmitter;
    services.setWindowTitle = [](const std::string& title) { TavnSetWindowTitle(title.c_str()); };
    return services;
}

// For the benchmark: with OMBRIX_REDRAW_LOG naming a file, each redraw appends
// its number there as a line, flushed at once.
std::FILE* RedrawLog() {
    static std::FILE* const log = [] {
        const char* path = std::getenv("OMBRIX_REDRAW_LOG");
        return path != nullptr && *path != '\0' ? std::fopen(path, "w") : nullptr;
    }();
    return log;
}

void CountRedraw() {
    static unsigned long long redraws = 0;
    ++redraws;
    if (std::FILE* log = RedrawLog()) {
        std::fprintf(log, "%llu\n", redraws);
        std::fflush(log);
    }
}

void DrawPanel(ZizidODO::Container& panel) {
    CountRedraw();
    // Drawn at panel size, then scaled up to the window's pixels.
    int width = 0, height = 0, drawableWidth = 0, drawableHeight = 0;
    TavnClientSize(&width, &height);
    TavnDrawableSize(&drawableWidth, &drawableHeight);
    ZizidODO::SetFontViewport(width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, width, height);
    panel.DrawAll();
    VekScaleUpFrame(width, height, TavnScale(), drawableWidth, drawableHeight);
    TavnSwapBuffers();
}

ombrix::Application* g_modalOwner = nullptr;

// While the file chooser runs: what the user does in the window meanwhile is
// dropped, as a modal dialog's owner would not see it...
void PumpWhileModal() {
    TavnPumpEvents();
    int left = 0, middle = 0, right = 0, x = 0, y = 0;
    while (TavnNextKey() != 0) {
    }
    while (TavnNextChar() != 0) {
    }
    while (TavnNextMouseEvent(&left, &middle, &right, &x, &y) != TavnMouseNone) {
    }
    std::vector<std::string> dropped;
    while (TavnNextDrop(&dropped)) {
    }
}

// ...and the window keeps repainting where it is uncovered.
void RepaintWhileModal() {
    if (g_modalOwner != nullptr && TavnTakeExposure()) DrawPanel(g_modalOwner->Panel());
}

// The control socket's requests, jobs and events, served between the
// controller's step and the panel's refresh.
struct Control {
    ombrix::ControlService& service;
    ombrix::ControlEndpoint& endpoint;
};

void RunTurn(ombrix::Application& app, const Control& control) {
    TavnPumpEvents();
    app.ProcessUserInput();
    app.StepController();
    control.endpoint.Read();
    control.service.Step();
    control.endpoint.Write();
    app.RefreshPanel();
    // An exposure that comes with a panel change is served on the next turn.
    if (app.Panel().needRedraw || TavnTakeExposure()) DrawPanel(app.Panel());
    // Asleep until input, the device's replies, a control client, or the next
    // thing due; the port's and the endpoint's owners read them next turn.
    const ombrix::ClockTicks deadline = std::min(app.NextDeadline(), control.service.NextDeadline());
    const int waitMs =
        ombrix::TurnWaitMilliseconds(app.IsActive(), ombrix::ClockNow(), deadline, app.RepliesUnwatched());
    const std::intptr_t handles[] = {app.ReplyWaitHandle().value_or(kTavnNoHandle),
                                     control.endpoint.WaitHandle()};
    TavnWaitForHandles(waitMs, handles, static_cast<int>(std::size(handles)), nullptr);
}

// The control socket, unless --no-control; a second Ombrix of the user runs
// without one, and says so.
void StartControl(ombrix::ControlEndpoint& endpoint, const ombrix::CommandLine& options) {
    if (options.noControl) return;
    ombrix::Message problem;
    const bool isDefault = options.controlAddress.empty();
    const std::string address =
        isDefault ? ombrix::ControlEndpoint::DefaultAddress(&problem) : options.controlAddress;
    const ombrix::ControlListen listen = address.empty() ? ombrix::ControlListen{false, false, {}, problem}
                                                         : endpoint.Listen(address, isDefault);
    if (listen.otherRunning) {
        ombrix::Report(ombrix::MessageId::ControlOtherRunning, {{"address", listen.address}});
    } else if (!listen.listening) {
        ombrix::Report(ombrix::MessageId::ControlUnavailable, {{"problem", listen.problem}});
    }
}

// The user's pad mappings in SDL's format, and the pad map over the preset.
constexpr const char* kPadMappingFile = "gamecontrollerdb.txt";
constexpr const char* kPadMapFile = "pad.map";
// The user's entries over the host key map.
constexpr const char* kKeyMapFile = "keys.map";

void ListPads(const std::string& settingsFolder) {
    const TavnPadStart start = TavnPadOpen(ombrix::PathIn(settingsFolder, kPadMappingFile));
    if (!start.started) {
        ombrix::Report(ombrix::MessageId::PadsUnavailable, {{"reason", start.error}});
        return;
    }
    const std::vector<TavnPadInfo> pads = TavnListPads();
    if (pads.empty()) ombrix::ReportOnConsole(ombrix::MessageId::NoPadConnected);
    for (const TavnPadInfo& pad : pads) std::printf("%s (%s)\n", pad.name.c_str(), pad.mapping.c_str());
    TavnPadStop();
}

// The pads' mappings and the map files; what could not be read is said.
void StartPads(ombrix::Application& app, const std::string& settingsFolder, bool useFiles) {
    using ombrix::MessageId;
    const std::string mappings = ombrix::PathIn(settingsFolder, kPadMappingFile);
    const TavnPadStart start = TavnPadOpen(useFiles ? mappings : "");
    if (!start.started) ombrix::Report(MessageId::PadsUnavailable, {{"reason", start.error}});
    if (start.xinputMissing) ombrix::Report(MessageId::XInputMissing);
    if (start.userMappings >= 0 && start.mappingError.empty()) {
        ombrix::Report(MessageId::PadMappingsRead,
                       {{"count", std::to_string(start.userMappings)}, {"file", mappings}});
    } else if (!start.mappingError.empty()) {
        ombrix::Report(MessageId::PadMappingsNotRead, {{"file", mappings}, {"reason", start.mappingError}});
    }
    if (useFiles)
        app.WatchMapFiles(ombrix::PathIn(settingsFolder, kPadMapFile),
                          ombrix::PathIn(settingsFolder, kKeyMapFile));
}

int UsageError(const ombrix::CommandLineProblem& problem) {
    const ombrix::Language language = ombrix::DisplayLanguage();
    std::fprintf(stderr, "ombrix: %s\n%s", problem.Text(language).c_str(),
                 ombrix::CommandLineUsage(language));
    return 2;
}

// The ports that open; when none does, each port tried and why, or that there was none to try.
void ListPorts() {
    const std::vector<std::int32_t> ports = ombrix::SerialPort::FindOpenablePorts(false);
    for (std::int32_t port : ports) {
        std::printf("COM%d %s\n", static_cast<int>(port), ombrix::DescribePort(port).c_str());
    }
    if (!ports.empty()) return;
    ombrix::SerialPort::OpenReasons reasons;
    ombrix::SerialPort::LookForPorts({}, &reasons);
    if (std::all_of(reasons.begin(), reasons.end(), [](const std::string& r) { return r.empty(); }))
        ombrix::ReportOnConsole(ombrix::MessageId::NoPortOpens);
}

// The whole panel, at the remembered place when a screen still shows it
// (a size the user made larger is kept).
ombrix::WindowPlace FirstWindowPlace(const ombrix::Settings& kept) {
    ombrix::WindowPlace place{0, 0, ombrix::kPanelWidth, ombrix::PanelHeight(2)};
    if (!kept.window) return place;
    const ombrix::WindowPlace& w = *kept.window;
    place.width = std::max(place.width, w.width);
    place.height = std::max(place.height, w.height);
    if (TavnPlaceIsOnScreen(w.x, w.y, place.width, place.height)) {
        place.x = w.x;
        place.y = w.y;
    }
    return place;
}

// A --from-line past the file's end is refused before anything starts.
bool FromLineIsInFile(const std::string& file, std::uint64_t fromLine) {
    const std::optional<ombrix::TextCheck> check = ombrix::CheckAutoTypeFile(file, ombrix::TypingPace{});
    if (!check) return false;
    if (fromLine <= check->survey.lines) return true;
    const ombrix::CommandLineProblem pastTheEnd{
        ombrix::MessageId::FromLinePastEnd,
        {{"line", std::to_string(fromLine)}, {"file", file}, {"lines", std::to_string(check->survey.lines)}}};
    std::fprintf(stderr, "ombrix: %s\n", pastTheEnd.Text(ombrix::DisplayLanguage()).c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    ombrix::KeepStandardStreamsOpen();
    const ombrix::CommandLineResult parsed =
        ombrix::ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    const ombrix::CommandLine& options = parsed.options;
    // --lang, else (once the settings are read) the kept choice, else the user's language.
    ombrix::UseUtf8Console();
    ombrix::SetDisplayLanguage(options.language.value_or(ombrix::UserLanguage()));
    if (parsed.problem.Found()) return UsageError(parsed.problem);
    if (options.help) {
        std::fputs(ombrix::CommandLineUsage(ombrix::DisplayLanguage()), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("ombrix %s\n", ombrix::OmbrixVersionText().c_str());
        return 0;
    }
    if (options.listPorts) {
        ListPorts();
        return 0;
    }
    if (!options.checkFile.empty()) return ombrix::RunCheckCommand(options);
    if (options.listPads) {
        ListPads(ombrix::ChooseDataFolders(ombrix::CurrentPlatformFolders()).settings);
        return 0;
    }
    if (options.client != ombrix::ControlClientAction::None) {
        ombrix::Message problem;
        const std::string address = !options.controlAddress.empty()
                                        ? options.controlAddress
                                        : ombrix::ControlEndpoint::DefaultAddress(&problem);
        if (address.empty()) {
            std::fprintf(stderr, "ombrix: %s\n", problem.Text(ombrix::DisplayLanguage()).c_str());
            return ombrix::kClientNoOmbrix;
        }
        return ombrix::RunControlClient(options, address);
    }
    // A name that cannot be read is a bad value now, not a silent no-op once Ready.
    errno = 0;
    if (!options.typeFile.empty() && !std::ifstream(options.typeFile, std::ios::binary).is_open()) {
        const int error = errno != 0 ? errno : EIO;
        const std::string reason = std::strerror(error);
        return UsageError(
            {ombrix::MessageId::TypeFileDoesNotOpen, {{"file", options.typeFile}, {"reason", reason}}});
    }
    if (options.fromLine && !FromLineIsInFile(options.typeFile, *options.fromLine)) return 2;
    // The working directory becomes the program's folder below: a relative name
    // stays the one the user meant, from where the program was started.
    std::string typeFile = options.typeFile;
    if (!typeFile.empty()) {
        std::error_code failed;
        const std::filesystem::path full = std::filesystem::absolute(typeFile, failed);
        if (!failed) typeFile = full.string();
    }

    const ombrix::PlatformFolders platform = ombrix::CurrentPlatformFolders();
    const ombrix::DataFolders folders = ombrix::ChooseDataFolders(platform);
    ombrix::LogFile log(ombrix::PathIn(folders.log, "ombrix.log"));
    ombrix::StartSessionLog(log, folders.log);

    ombrix::SettingsKeeper settingsKeeper(
        options.noSettings ? "" : ombrix::PathIn(folders.settings, "settings"), folders.settings);
    ombrix::Settings kept = settingsKeeper.Load();
    if (options.language && kept.language != options.language) {
        kept.language = options.language;
        settingsKeeper.Save(kept);
    }
    if (kept.language) ombrix::SetDisplayLanguage(*kept.language);

    // Tall enough for every row with the PORT row there, before the ports are
    // known; at the remembered place while it is on a screen.
    TavnUseScale(options.scale.value_or(0));
    const ombrix::WindowPlace place = FirstWindowPlace(kept);
    TavnOpenMainWindow(place.x, place.y, place.width, place.height, true);
    TavnSetMinimumClientSize(ombrix::kPanelWidth, ombrix::PanelHeight(2));
    TavnGoToProgramDirectory();
    InitRenderers();

    ombrix::AppServices services = WindowServices();
    if (settingsKeeper.Saves()) {
        services.saveSettings = [&settingsKeeper](const ombrix::Settings& settings) {
            settingsKeeper.Save(settings);
        };
    }
    services.comLogPath = ombrix::PathIn(folders.comLog, "comlog.bin");
    if (folders.comLog != platform.program) {
        ombrix::EnsureFolder(folders.comLog);
        ombrix::ReportOnConsole(platform.programIsSystem ? ombrix::MessageId::ComLogFolderIsSystem
                                                         : ombrix::MessageId::ComLogFolderIsReadOnly,
                                {{"folder", platform.program}, {"where", folders.comLog}});
    }

    auto app = std::make_unique<ombrix::Application>(std::move(services));
    if (options.port) app->UseOnlyPort(*options.port);
    if (options.demo) app->UseDemo();
    if (options.demoFallback) app->FallBackToDemo();
    if (!typeFile.empty()) {
        const std::uint64_t lineWaitMs = options.lineWaitMs.value_or(options.typeBasic ? kept.lineWaitMs : 0);
        app->TypeWhenReady(typeFile, lineWaitMs, options.fromLine.value_or(1));
    }
    if (!options.noSettings) app->RestoreSettings(kept);
    app->SetTypingWaits(options.lineWaitMs, options.charWaitMs);
    StartPads(*app, folders.settings, !options.noSettings);
    app->FindPortsAndConnect();
    app->BuildPanel();
    if (options.learnKeys) app->Do(ombrix::Request::Switch(ombrix::RequestKind::LearnKeys, true));
    TavnSetCloseHandler(&ombrix::Application::CloseWindowHandler, app.get());
    g_modalOwner = app.get();
    ombrix::SetDialogEventPump(&PumpWhileModal);
    ombrix::SetDialogRepaint(&RepaintWhileModal);

    ombrix::ApplicationControl controlTarget(*app);
    ombrix::ControlService controlService(controlTarget);
    ombrix::ControlEndpoint controlEndpoint(controlService);
    StartControl(controlEndpoint, options);

    while (!app->IsQuitRequested()) RunTurn(*app, Control{controlService, controlEndpoint});
    ombrix::WindowPlace last;
    if (TavnMainWindowPlace(&last.x, &last.y, &last.width, &last.height)) app->NoteWindowPlace(last);

    ombrix::SetDialogEventPump(nullptr);
    ombrix::SetDialogRepaint(nullptr);
    g_modalOwner = nullptr;
    ReleaseRenderers();
    TavnSetCloseHandler(nullptr, nullptr);
    app.reset();
    TavnPadStop();
    g_demo.reset();
    ombrix::StopConsoleTee();
    return 0;
}
