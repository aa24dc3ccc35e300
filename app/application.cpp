#include "app/application.h"

#include <cstdio>
#include <utility>

#include "app/typing_resume.h"
#include "base/user_message.h"
#include "irlink/port_names.h"

namespace ombrix {

Application::Application(AppServices services_) : services(std::move(services_)) {
    panelMirror.SetWindowTitleSink(services.setWindowTitle);
    // In learn mode keys are named, not held.
    controller.SetKeyStateQuery([this](HostKey key) { return !learning.IsOn() && IsHostKeyDown(key); });
}

bool Application::IsHostKeyDown(int hostKey) const {
    const bool down = services.input.isKeyDown && services.input.isKeyDown(hostKey) != 0;
    if (hostKey <= 0 || hostKey >= kHostKeyCount || !heldThroughDialog[hostKey]) return down;
    if (!down) heldThroughDialog[hostKey] = false;
    return false;
}

void Application::IgnoreKeysHeldNow() {
    for (int key = 1; key < kHostKeyCount; ++key) {
        heldThroughDialog[key] = services.input.isKeyDown && services.input.isKeyDown(key) != 0;
    }
}

void Application::TypeWhenReady(std::string fileName, std::uint64_t lineWaitMs, std::uint64_t fromLine) {
    typeWhenReadyFile = std::move(fileName);
    typeWhenReadyLineWaitMs = lineWaitMs;
    typeWhenReadyFromLine = fromLine;
}

void Application::UseDemo() {
    if (!services.startDemo) return;
    const OwnPort demo = services.startDemo();
    const std::int32_t port = demo.port;
    portChooser.UseOnly(port, demo.open);
    demoRunning = true;
    ReportOnConsole(MessageId::DemoTransmitterOn, {{"port", std::to_string(port)}});
}

bool Application::NoTransmitterAnswers() const {
    const LinkCondition condition = controller.GetLinkCondition();
    return !portChooser.IsSearching() && !demoRunning && !portChooser.AnyPortAnswered() &&
           controller.GetLinkState() == DeviceIoError &&
           (condition == DeviceNotFound || condition == InitializationTimeOut);
}

// From the panel or the fallback: the ports give way to the demo device.
void Application::StartDemo() {
    if (!NoTransmitterAnswers() || !services.startDemo) return;
    UseDemo();
    FindPortsAndConnect();
    BuildPanel();
}

void Application::FindPortsAndConnect() {
    quitRequested = false;
    ignoreNextClick = false;
    portChooser.FindAndConnect(settings.port);
    HoldKeptOptions();
    wasReady = false;
    panelMirror.ShowAgain();
}

void Application::RefreshPanel() {
    panelMirror.Refresh(panelSource, portChooser, services.startDemo && NoTransmitterAnswers(), demoRunning);
    panelMirror.ShowResume(IsResumeOffered());
}

bool Application::OnCloseWindow() {
    RequestExit();
    return false;
}

bool Application::CloseWindowHandler(void* context) {
    return static_cast<Application*>(context)->OnCloseWindow();
}

// Connected states: a code in flight is finished first, then the keys the
// FM77AV still holds are released and the device leaves its working mode.
void Application::RequestExit() {
    const LinkState state = controller.GetLinkState();
    if (state != Ready && state != Transmitting && state != AwaitingCompletion &&
        state != ClosingConnection) {
        controller.GiveUpQueuedKeys();
        controller.GiveUpOwedReleases();
        quitRequested = true;
        return;
    }
    controller.CloseConnection();
    // A repeated request restarts the exchange but not the wait.
    if (!exitWaitRunning) {
        exitWaitRunning = true;
        exitWaitDue = WhenMoreThan(ClockNow(), kExitWaitMs);
    }
}

// The port opened and the device went silent at a step of the dialogue: the
// message line names the port and the step.
void Application::ReportSilentPort(LinkState step) const {
    const MessageId id = step == Initializing || step == Handshake ? MessageId::PortSilentAtHandshake
                         : step == SelfTest                        ? MessageId::PortSilentAtModel
                                                                   : MessageId::PortSilentAtSetUp;
    const std::int32_t port = portChooser.Current();
    const std::string name = "COM" + std::to_string(port);
    Report(id, {{"port", demoRunning ? name : name + " (" + DescribePort(port) + ")"}});
}

void Application::StepController() {
    const LinkState before = controller.GetLinkState();
    controller.Step();
    NoteTypingProgress();
    const LinkState state = controller.GetLinkState();
    if (before != state && state == DeviceIoError && controller.GetLinkCondition() == InitializationTimeOut)
        ReportSilentPort(before);
    if (exitWaitRunning && state == DeviceIoError) {
        LeaveNow();  // the device went while closing: nothing to wait for
        return;
    }
    if (portChooser.IsSearching() && state == DeviceIoError) {
        portChooser.TryNextPort();
    } else if (state == Ready) {
        // What went wrong on the way is over: the message line empties.
        if (!wasReady) {
            EmptyMessageLine();
            NoteReadyPort();
        }
        portChooser.EndSearch();
        if (typeWhenReadyFile) {
            Do(Request::File(*typeWhenReadyFile, typeWhenReadyLineWaitMs, typeWhenReadyFromLine));
            typeWhenReadyFile.reset();
        } else if (!firstReadySeen) {
            OfferResume();
        }
        firstReadySeen = true;
    }
    wasReady = state == Ready;
    if (demoFallback && NoTransmitterAnswers()) {
        ReportOnConsole(MessageId::NoTransmitterUsingDemo);
        StartDemo();
        return;
    }
    // The rows below the PORT row move with the ports.
    portChooser.Look(!exitWaitRunning, [this] { BuildPanel(); });
    HoldKeptOptions();
    // A close that goes back into the working mode for releases gets the
    // wait anew.
    if (exitWaitRunning && controller.CloseRounds() != exitWaitRounds) {
        exitWaitRounds = controller.CloseRounds();
        exitWaitDue = WhenMoreThan(ClockNow(), kExitWaitMs);
    }
    if (controller.GetLinkState() == Closed) {
        LeaveNow();
    } else if (exitWaitRunning && ClockNow() >= exitWaitDue) {
        ReportOnConsole(MessageId::CloseNotConfirmed, {{"seconds", std::to_string(kExitWaitMs / 1000)}});
        LeaveNow();
    }
}

void Application::LeaveNow() {
    controller.GiveUpOwedReleases();
    quitRequested = true;
}

}  // namespace ombrix
