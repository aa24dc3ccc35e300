#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/key_learning.h"
#include "app/panel/controller_panel_source.h"
#include "app/panel/panel_layout.h"
#include "app/panel/panel_mirror.h"
#include "app/ports/controller_port_link.h"
#include "app/ports/port_chooser.h"
#include "app/request.h"
#include "app/watched_file.h"
#include "base/clock.h"
#include "gui/container.h"
#include "gui/widget.h"
#include "keyboard/keyboard_controller.h"

namespace ombrix {

// The keyboard controller with its control panel: the one object of the
// program, driven a turn at a time by the main loop.
class Application {
public:
    // How long an exit waits for the device to confirm the close.
    static constexpr std::int64_t kExitWaitMs = 3000;
    static constexpr std::int64_t kPortScanMs = PortChooser::kScanMs;

    explicit Application(AppServices services);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Command-line choices, before FindPortsAndConnect: one port only, with no
    // search and no port listing; a file typed when the link first is Ready.
    void UseOnlyPort(std::int32_t port) { portChooser.UseOnly(port); }
    void TypeWhenReady(std::string fileName, std::uint64_t lineWaitMs, std::uint64_t fromLine = 1);
    // The waits kept for AUTO-TYPE(BASIC)'s lines and every text's
    // characters, after RestoreSettings; the ones given replace the kept.
    void SetTypingWaits(std::optional<std::uint64_t> lineWaitMs, std::optional<std::uint64_t> charWaitMs);
    // The waits of AUTO-TYPE(BASIC) (basic) or AUTO-TYPE.
    TypingPace Pace(bool basic) const;
    // Types a file from a line (1 the first); once it is being typed its
    // folder is kept for the chooser, and the first line not wholly typed is
    // kept until it ends.
    AutoTypeStart TypeFile(const std::string& fileName, const TypingPace& pace, std::uint64_t fromLine = 1);
    bool IsResumeOffered() const { return resumeOffered && !controller.IsAutoTyping(); }
    // The demo transmitter (services.startDemo) in place of the ports; with
    // the fallback, once the search found no transmitter that answers.
    void UseDemo();
    void FallBackToDemo() { demoFallback = true; }

    // What the last run kept, before FindPortsAndConnect: its port is tried
    // first, the mode and options are the start's (again once the link first
    // is Ready, since every connection resets them).
    void RestoreSettings(const Settings& kept);
    // The settings as the user left them (the window's place given at exit).
    const Settings& CurrentSettings() const { return settings; }
    void NoteWindowPlace(const WindowPlace& place);

    // Start-up, after construction: the ports and the first connection, then
    // the widgets.
    void FindPortsAndConnect();
    void BuildPanel();

    // The close box: an exit request. Always false, so the window stays until
    // the loop ends.
    bool OnCloseWindow();
    // TavnCloseHandler form of OnCloseWindow; the context is the Application.
    static bool CloseWindowHandler(void* context);

    // One turn, in this order.
    void ProcessUserInput();
    void StepController();
    void RefreshPanel();

    // When the next turn has work: the controller's deadlines, the look at
    // the ports and the exit wait; whether turns must keep their 1 ms pace (the controller's rule, or
    // the panel waits to be drawn); and what to watch for the device's replies.
    ClockTicks NextDeadline() const;
    bool IsActive() const;
    std::optional<std::intptr_t> ReplyWaitHandle() const { return controller.ReplyWaitHandle(); }
    // Only while a reply is awaited: at Ready the device says nothing unasked,
    // and a hang-up is still seen at the next turn, the heartbeat's at the
    // latest, a second on.
    bool RepliesUnwatched() const {
        return controller.ReadsReplies() && !ReplyWaitHandle() && controller.GetLinkState() != Ready;
    }

    // What a user asks, from any way in: applied, or refused with the
    // reason; a change of the options is kept in the settings.
    RequestOutcome Do(const Request& request);

    // The user's map files, read now and again after each change (looked at
    // about once a second, on turns the loop makes anyway): pad.map's
    // bindings over the pad preset of the settings, keys.map's entries over
    // the host key map.
    void WatchMapFiles(std::string padMapPath, std::string keyMapPath);
    PadPreset CurrentPadPreset() const { return settings.padPreset; }
    // Learn mode (LearnKeys): keys and pad buttons are named, not sent.
    bool IsLearningKeys() const { return learning.IsOn(); }

    // The keyboard as it stands: the link, the mode and options, the text
    // being typed.
    const KeyboardController& Controller() const { return controller; }

    bool IsQuitRequested() const { return quitRequested; }
    ZizidODO::Container& Panel() { return panel; }
    const ZizidODO::Container& Panel() const { return panel; }

private:
    friend struct ApplicationTestAccess;
    friend class ApplicationControl;

    void RequestExit();
    // The exit's end: what is still owed to the FM77AV is said, the loop ends.
    void LeaveNow();
    void ReportSilentPort(LinkState step) const;
    // The search is over and no device answered (none found, or silent),
    // nor has any in this run.
    bool NoTransmitterAnswers() const;
    void StartDemo();
    void HandleClick(ZizidODO::Widget* clicked);
    RequestOutcome ChoosePort(std::int32_t port);
    void StartChosenFile(bool basic);
    void StartPaste();
    void TypeDroppedFiles(const std::vector<std::string>& paths);
    void SaveComLog();
    // Settings: the options applied; the user's choices taken after a click
    // and the port once Ready, kept when they changed.
    void ApplySettings();
    Settings ShownSettings() const;
    void CaptureSettings();
    void HoldKeptOptions();
    void NoteReadyPort();
    // The message line offers to resume the remembered file.
    void OfferResume();
    // RESUME: the remembered file from the line where it stopped.
    RequestOutcome ResumeTyping();
    // A text other than a file started: nothing of it is remembered.
    void NoteTextStarted();
    // The remembered line follows the text being typed; a file typed to its
    // end is forgotten.
    void NoteTypingProgress();
    void KeepSettings(const Settings& next);
    bool IsHostKeyDown(int hostKey) const;
    // Pads: read with the held keys, every pollMs while one is connected.
    void ReadPads();
    void LookAtMapFiles();
    void UsePadMapText(const std::string& text);
    void UseKeyMapText(const std::string& text);
    void ApplyPadMap();
    void NextPadPreset();
    // Learn mode: on or off; the next key or button to be mapped to a key
    // (refused where no map file is kept); the presses of this turn named.
    void SetLearning(bool on);
    RequestOutcome LearnMapping(Fm77avKey key);
    void LearnKeyPresses();
    void LearnPadButtons(std::size_t slot, const std::optional<PadState>& state);
    // The wanted mapping written as `name` into the map file at `path`.
    void WriteLearntMapping(const std::string& path, const std::string& name);
    // Keys down when the file chooser returned (the one that closed it among
    // them) were the chooser's: not held for us until they have been let go.
    void IgnoreKeysHeldNow();

    ZizidODO::Widget* WidgetOf(PanelWidget id) const { return panelMirror.WidgetOf(id); }
    ZizidODO::Text* TextOf(PanelWidget id) const { return panelMirror.TextOf(id); }
    ZizidODO::CheckBox* BoxOf(PanelWidget id) const { return panelMirror.BoxOf(id); }

    KeyboardController controller;
    ControllerPortLink portLink{controller};
    ControllerPanelSource panelSource{controller};
    ZizidODO::Container panel;
    PanelMirror panelMirror;

    bool quitRequested = false;
    bool ignoreNextClick = false;
    mutable std::array<bool, kHostKeyCount> heldThroughDialog{};

    AppServices services;
    PortChooser portChooser{portLink, services};
    bool demoFallback = false;
    bool demoRunning = false;
    std::optional<std::string> typeWhenReadyFile;
    std::uint64_t typeWhenReadyLineWaitMs = 0;
    std::uint64_t typeWhenReadyFromLine = 1;
    // The file being typed as it was when it started; nothing for other texts.
    std::optional<ResumePoint> typingPoint;
    std::uint32_t typingEndsSeen = 0;
    bool resumeOffered = false;
    bool firstReadySeen = false;
    bool wasReady = false;  // at the end of the last StepController
    Settings settings;
    WatchedFile padMapFile;
    WatchedFile keyMapFile;
    std::string padMapText;
    ClockTicks lastMapLook = 0;
    bool mapsLooked = false;
    int padPollMs = 0;
    ClockTicks lastPadRead = 0;
    bool applySettingsAtReady = false;
    KeyLearning learning;
    // Set by the exit request that started the closing exchange.
    bool exitWaitRunning = false;
    ClockTicks exitWaitDue = 0;        // the check and NextDeadline read it
    std::uint32_t exitWaitRounds = 0;  // the controller's CloseRounds the wait was started for
};

}  // namespace ombrix
