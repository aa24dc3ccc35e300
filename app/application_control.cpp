/*
 * Answers questions about the link and the typing from the controller's present state, and turns
 * commands into requests for Application::Do, where what a user asks in other ways ends up too.
 * Text is the exception: StartTyping hands it straight to the controller. Key and StopTyping share
 * the list of keys pressed by command: Key adds and removes entries, and StopTyping lets go
 * whatever is left. Key and ChoosePort check the link or the ports first and may refuse before a
 * request is made.
 */
#include "app/application_control.h"

#include <algorithm>
#include <utility>

#include "app/application.h"
#include "app/panel/status_display.h"
#include "app/request.h"
#include "base/language.h"
#include "base/message_table.h"
#include "keyboard/arrow_mapping.h"

namespace ombrix {
namespace {

// Indexed by the input mode's number, so the order must follow kModeTranslation to kModeRkana; the
// empty entry fills index 0.
constexpr const char* kModeNames[] = {"", "translation", "direct", "rkana"};

}  // namespace

// A code in flight does not make the link unready, so keys are accepted while earlier ones are
// still going out. Status and Key both ask here, so the ready flag and a NotReady refusal agree.
bool ApplicationControl::LinkTakesKeys() const {
    const LinkState state = app_.controller.GetLinkState();
    return state == Ready || state == Transmitting || state == AwaitingCompletion;
}

ControlStatus ApplicationControl::Status() const {
    ControlStatus status;
    status.state = LinkStateText(app_.controller.GetLinkState());
    status.condition = LinkConditionText(app_.controller.GetLinkCondition());
    status.ready = LinkTakesKeys();
    if (app_.portChooser.Current() > 0) status.port = app_.portChooser.Current();
    status.demo = app_.demoRunning;
    const std::int32_t mode = app_.controller.GetInputMode();
    // The range check guards the array index; a mode outside it is reported as an empty name.
    status.mode = mode >= kModeTranslation && mode <= kModeRkana ? kModeNames[mode] : "";
    status.pause = app_.controller.IsPaused();
    status.autoStop = app_.controller.IsAutoStop();
    status.autoFire = app_.controller.IsAutoFire();
    status.zxcSpaces = app_.controller.HasZxcSpaces();
    const ArrowMapping arrows = app_.controller.GetArrowMapping();
    status.arrows = arrows == ArrowMapping::Diagonal ? "diagonal"
                    : arrows == ArrowMapping::Numpad ? "numpad"
                                                     : "cursor";
    return status;
}

void ApplicationControl::StartTyping(std::vector<std::uint8_t> bytes, const TypingPace& pace,
                                     const std::string& name, std::uint64_t fromLine) {
    // The settings' character wait, as every text has it.
    const TypingPace withCharWait{pace.lineWaitMs, app_.settings.charWaitMs};
    // An empty name marks the source as not named. Only a text the controller accepted is begun;
    // any other outcome ends here, and the caller is not told.
    if (app_.controller.StartAutoTypeText(std::move(bytes), withCharWait, TextSource{name, !name.empty()},
                                          fromLine) == AutoTypeStart::Started) {
        app_.controller.BeginAutoTypeNow();
    }
}

std::uint32_t ApplicationControl::TypingEndings() const {
    return app_.controller.AutoTyping().Endings();
}

// Speaks of the latest ending only, so it belongs to the text whose end last moved the
// TypingEndings count.
bool ApplicationControl::LastTypingStopped() const {
    return app_.controller.AutoTyping().LastEnd().stopped;
}

std::uint64_t ApplicationControl::TypingLine() const {
    return app_.controller.GetAutoTypeProgress().line;
}

bool ApplicationControl::IsTyping() const {
    return app_.controller.IsAutoTyping();
}

bool ApplicationControl::KeysPending() const {
    return app_.controller.HasKeysPending();
}

std::int32_t ApplicationControl::TypingPercent() const {
    return app_.controller.GetAutoTypeProgress().percent;
}

std::int64_t ApplicationControl::TypingMsLeft() const {
    return app_.controller.GetAutoTypeProgress().msLeft;
}

// The text stops before the keys go up. With the list emptied, a later Up for one of these keys
// finds no entry and sends nothing.
void ApplicationControl::StopTyping() {
    app_.Do(Request::Of(RequestKind::Stop));
    for (Fm77avKey key : held_) app_.Do(Request::Of(RequestKind::ReleaseKey, key));
    held_.clear();
}

ControlRefusal ApplicationControl::Key(Fm77avKey key, ControlKeyAction action) {
    // Comes before the list is touched, so a refused command leaves it as it was.
    if (!LinkTakesKeys()) return ControlRefusal::NotReady;
    // Paused, as typed keys: nothing new goes out, but a key let go goes up.
    if (app_.controller.IsPaused() && action != ControlKeyAction::Up) return ControlRefusal::None;
    const auto held = std::find(held_.begin(), held_.end(), key);
    switch (action) {
        case ControlKeyAction::Tap:
            app_.Do(Request::Of(RequestKind::TapKey, key));
            break;
        case ControlKeyAction::Down:
            // A repeated Down sends nothing and adds no second entry, so one Up is enough to
            // release the key.
            if (held != held_.end()) break;
            app_.Do(Request::Of(RequestKind::PressKey, key));
            held_.push_back(key);
            break;
        case ControlKeyAction::Up:
            // An Up without a Down by command is ignored but still answers None.
            if (held == held_.end()) break;
            app_.Do(Request::Of(RequestKind::ReleaseKey, key));
            held_.erase(held);
            break;
    }
    return ControlRefusal::None;
}

void ApplicationControl::SetMode(std::int32_t mode) {
    app_.Do(Request::Of(RequestKind::SetMode, mode));
}

void ApplicationControl::SetOption(ControlOption option, bool on) {
    // Indexed by the option's numeric value: the order must match ControlOption, and a new option
    // needs its entry here.
    static constexpr RequestKind kKinds[] = {RequestKind::SetPaused, RequestKind::SetAutoStop,
                                             RequestKind::SetAutoFire, RequestKind::SetZxcSpaces};
    app_.Do(Request::Switch(kKinds[static_cast<int>(option)], on));
}

// 0 cursor, 1 numpad, 2 diagonal.
void ApplicationControl::SetArrows(std::int32_t arrows) {
    // The argument is used as the index unchecked, so callers must keep it within 0 to 2. The
    // request carries the mapping's own enum value, not the argument.
    static constexpr ArrowMapping kMappings[] = {ArrowMapping::Cursor, ArrowMapping::Numpad,
                                                 ArrowMapping::Diagonal};
    app_.Do(Request::Of(RequestKind::SetArrows, static_cast<std::int32_t>(kMappings[arrows])));
}

ControlRefusal ApplicationControl::ChoosePort(std::int32_t port) {
    if (app_.portChooser.Ports().size() < 2) return ControlRefusal::BusyPort;  // no PORT row to click
    return app_.Do(Request::Of(RequestKind::ChoosePort, port)).done ? ControlRefusal::None
                                                                    : ControlRefusal::BusyPort;
}

// A key in mapNext takes precedence over `on`, which is then not looked at. The result is empty
// when the request was done, otherwise the reason in the display language.
std::string ApplicationControl::Learn(bool on, std::optional<Fm77avKey> mapNext) {
    Request request = Request::Switch(RequestKind::LearnKeys, on);
    if (mapNext) request = Request::Of(RequestKind::LearnMapping, *mapNext);
    const RequestOutcome outcome = app_.Do(request);
    if (outcome.done) return {};
    // The reply's message ends the sentence itself.
    std::string reason(MessageEntryOf(outcome.reason).Text(DisplayLanguage()));
    for (std::string_view stop : {".", "。"}) {
        // Cuts as many bytes as the stop itself has, so the Japanese one, longer than a byte, goes
        // whole.
        if (reason.ends_with(stop)) reason.resize(reason.size() - stop.size());
    }
    return reason;
}

void ApplicationControl::Exit() {
    app_.Do(Request::Of(RequestKind::Exit));
}

bool ApplicationControl::KanaLockOn() const {
    return app_.controller.IsKanaLockOn();
}

}  // namespace ombrix
