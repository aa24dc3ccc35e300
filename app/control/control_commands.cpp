// The control protocol's commands: what each request asks of the target and
// what its reply holds.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/control/control_service.h"
#include "app/control/control_text_check.h"
#include "base/version.h"
#include "keyboard/auto_type_file.h"
#include "keyboard/keyboard_controller.h"
#include "keyboard/text_decoding.h"
#include "keyboard/translation.h"

namespace ombrix {

// The handlers share one signature so that a table of plain function pointers can hold them. Each
// one that reads fields through RequestFields does so first and then tests Failed(); only after
// that may the optionals be dereferenced. Returning nothing also covers handlers that have sent
// their reply themselves, as Stop and Subscribe do to put it ahead of events.
struct ControlCommands {
    using Service = ControlService;
    using Session = ControlService::Session;
    // The reply, or nothing when it comes later (a wait).
    using Handler = std::optional<Json> (*)(Service&, Session&, const ControlRequest&, RequestFields&);

    struct Command {
        const char* name;
        Handler handle;
    };

    static std::optional<Json> Hello(Service& s, Session&, const ControlRequest& r, RequestFields&);
    static std::optional<Json> Status(Service& s, Session&, const ControlRequest& r, RequestFields&);
    static std::optional<Json> Type(Service& s, Session&, const ControlRequest& r, RequestFields& f);
    static std::optional<Json> TypeFile(Service& s, Session&, const ControlRequest& r, RequestFields& f);
    static std::optional<Json> Check(Service& s, Session&, const ControlRequest& r, RequestFields& f);
    static std::optional<Json> Key(Service& s, Session&, const ControlRequest& r, RequestFields& f);
    static std::optional<Json> Wait(Service& s, Session& session, const ControlRequest& r, RequestFields& f);
    static std::optional<Json> Stop(Service& s, Session&, const ControlRequest& r, RequestFields&);
    static std::optional<Json> Mode(Service& s, Session&, const ControlRequest& r, RequestFields& f);
    static std::optional<Json> Option(Service& s, Session&, const ControlRequest& r, RequestFields& f);
    static std::optional<Json> Arrows(Service& s, Session&, const ControlRequest& r, RequestFields& f);
    static std::optional<Json> Port(Service& s, Session&, const ControlRequest& r, RequestFields& f);
    static std::optional<Json> Subscribe(Service& s, Session& session, const ControlRequest& r,
                                         RequestFields&);
    static std::optional<Json> Exit(Service& s, Session&, const ControlRequest& r, RequestFields&);
    static std::optional<Json> Learn(Service& s, Session&, const ControlRequest& r, RequestFields& f);

    // A new command needs its handler here and the array size raised. Too small a size does not
    // compile; too large a one leaves entries with a null name, which Handle would compare
    // against.
    static constexpr std::array<Command, 15> kCommands{{
        {"hello", Hello},
        {"status", Status},
        {"type", Type},
        {"type_file", TypeFile},
        {"check", Check},
        {"key", Key},
        {"wait", Wait},
        {"stop", Stop},
        {"mode", Mode},
        {"option", Option},
        {"arrows", Arrows},
        {"port", Port},
        {"subscribe", Subscribe},
        {"exit", Exit},
        {"learn", Learn},
    }};

    // Null rather than a missing field, so a client can read "port" in every reply that carries
    // it.
    static Json PortJson(const ControlStatus& status) {
        return status.port ? Json(*status.port) : Json(nullptr);
    }
    // Only BASIC text gets a wait after its lines, as a program line needs time to be taken in
    // before the next.
    static TypingPace Pace(bool basic) { return {basic ? KeyboardController::kBasicLineWaitMs : 0, 0}; }
    // The list a reply holds: the first kMaxListedUntypable.
    static constexpr std::size_t kMaxListedUntypable = 1000;
    // Fails in two ways that callers must keep apart: a path that is not absolute is recorded in f
    // and becomes a bad field, while a file that cannot be read fills problem and becomes
    // NoSuchFile. Hence the f.Failed() test before the test of the result.
    static std::optional<std::vector<std::uint8_t>> ReadFile(RequestFields& f, const std::string& path,
                                                             Message* problem);
    static Json UntypableList(const TextSurvey& survey);
};

namespace {

// The names and kModeValues go by the same index: "direct" is found at 1 and gives kModeDirect. A
// name added to one must be added at the same place in the other; the null ends the list.
constexpr const char* kModes[] = {"translation", "direct", "rkana", nullptr};
constexpr std::int32_t kModeValues[] = {kModeTranslation, kModeDirect, kModeRkana};
// Paired by index with kOptionValues, as the modes are.
constexpr const char* kOptions[] = {"pause", "auto_stop", "auto_fire", "zxc_spaces", nullptr};
constexpr ControlOption kOptionValues[] = {ControlOption::Pause, ControlOption::AutoStop,
                                           ControlOption::AutoFire, ControlOption::ZxcSpaces};
// These have no table of values: the index itself goes to SetArrows, so "numpad" is 1 and the
// order here is part of the meaning.
constexpr const char* kArrows[] = {"cursor", "numpad", "diagonal", nullptr};
// Paired by index with kKeyActionValues. "tap" must stay first, as Key uses index 0 when no action
// is given.
constexpr const char* kKeyActions[] = {"tap", "down", "up", nullptr};
constexpr ControlKeyAction kKeyActionValues[] = {ControlKeyAction::Tap, ControlKeyAction::Down,
                                                 ControlKeyAction::Up};
// The position is the bit number in a session's subscriptions: state 1, progress 2, done 4,
// message 8. Reordering the list changes what each bit means.
constexpr const char* kEvents[] = {"state", "progress", "done", "message", nullptr};

Json BadField(const ControlRequest& r, const RequestFields& f) {
    return ErrorReply(r.id, ControlError::BadField, f.Problem());
}

}  // namespace

// A line that does not parse already comes back as a finished error reply. Otherwise the command
// is looked up by its exact name, the first match handles it, and a name not in the table is
// answered with UnknownCmd.
void ControlService::Handle(Session& session, const std::string& line) {
    auto parsed = ParseControlLine(line);
    if (Json* error = std::get_if<Json>(&parsed)) {
        Send(session, *error);
        return;
    }
    const ControlRequest& request = std::get<ControlRequest>(parsed);
    for (const ControlCommands::Command& command : ControlCommands::kCommands) {
        if (request.cmd != command.name) continue;
        RequestFields fields(request.fields);
        const std::optional<Json> reply = command.handle(*this, session, request, fields);
        // Nothing is sent for an empty result: the handler has replied already or, for a wait, the
        // reply is still to come.
        if (reply) Send(session, *reply);
        return;
    }
    Send(session, ErrorReply(request.id, ControlError::UnknownCmd,
                             {MessageId::DetailCommand, {{"cmd", request.cmd}}}));
}

std::optional<Json> ControlCommands::Hello(Service& s, Session&, const ControlRequest& r, RequestFields&) {
    // One snapshot serves the whole reply, so the state, port and demo flag belong to the same
    // moment.
    const ControlStatus status = s.target_.Status();
    Json reply = OkReply(r.id);
    reply["program"] = "ombrix";
    reply["version"] = OmbrixVersion();
    reply["protocol"] = kControlProtocolVersion;
    reply["state"] = status.state;
    reply["port"] = PortJson(status);
    reply["demo"] = status.demo;
    return reply;
}

std::optional<Json> ControlCommands::Status(Service& s, Session&, const ControlRequest& r, RequestFields&) {
    const ControlStatus status = s.target_.Status();
    Json reply = OkReply(r.id);
    reply["state"] = status.state;
    reply["condition"] = status.condition;
    reply["port"] = PortJson(status);
    reply["demo"] = status.demo;
    reply["mode"] = status.mode;
    reply["options"] = Json{{"pause", status.pause},
                            {"auto_stop", status.autoStop},
                            {"auto_fire", status.autoFire},
                            {"zxc_spaces", status.zxcSpaces},
                            {"arrows", status.arrows}};
    reply["job"] = s.JobJson();
    Json queued = Json::array();
    // Ids only, in the order of the queue; the current job is reported apart, under "job".
    for (const Service::Job& job : s.queued_) queued.push_back(job.id);
    reply["queued"] = queued;
    return reply;
}

std::optional<Json> ControlCommands::Type(Service& s, Session&, const ControlRequest& r, RequestFields& f) {
    const std::optional<std::string> text = f.String("text");
    // BASIC is off by default for text and on for files in TypeFile, so a client that cares should
    // send the field.
    const bool basic = f.Bool("basic", false);
    const bool escapes = f.Bool("escapes", true);
    if (f.Failed()) return BadField(r, f);
    // With escapes on, the text goes on unchanged; turning them off passes it through
    // WithoutEscapes first. The survey below works on the result, so its figures match the bytes
    // that are queued.
    const std::string typed = escapes ? *text : WithoutEscapes(*text);
    Service::Job job;
    job.bytes.assign(typed.begin(), typed.end());
    job.pace = Pace(basic);
    // Surveyed before Enqueue, which takes the job away by move. Untypable characters do not
    // refuse the job here; the reply only counts them, and a client that wants to stop on them
    // asks check first.
    const std::optional<TextSurvey> survey = SurveyForControl(job.bytes, s.target_.KanaLockOn(), job.pace);
    job.lines = survey ? survey->lines : 0;
    Json reply = OkReply(r.id);
    reply["ms_estimate"] = survey ? survey->ms : 0;
    reply["untypable"] = survey ? survey->untypable.size() : 0;
    // The id returned here is what a client later gives to wait.
    reply["job"] = s.Enqueue(std::move(job));
    return reply;
}

std::optional<std::vector<std::uint8_t>> ControlCommands::ReadFile(RequestFields& f, const std::string& path,
                                                                   Message* problem) {
    // The program's working folder is not the client's: only a full name is clear.
    if (!std::filesystem::path(path).is_absolute()) {
        f.Fail({MessageId::FieldPathNotAbsolute, {}});
        return std::nullopt;
    }
    AutoTypeFileRead read = ReadAutoTypeFile(path);
    if (!read.bytes) {
        *problem = {read.tooLarge ? MessageId::DetailFileTooLarge : MessageId::DetailText, {{"text", path}}};
        return std::nullopt;
    }
    // One trailing zero byte is dropped, so the bytes 41 0D 00 become 41 0D. The empty test comes
    // first because back() needs an element.
    if (!read.bytes->empty() && read.bytes->back() == 0) read.bytes->pop_back();
    return std::move(read.bytes);
}

std::optional<Json> ControlCommands::TypeFile(Service& s, Session&, const ControlRequest& r,
                                              RequestFields& f) {
    const std::optional<std::string> path = f.String("path");
    const bool basic = f.Bool("basic", true);
    const std::int64_t fromLine = f.OptionalInteger("from_line", 1, INT64_MAX).value_or(1);
    // Tested before ReadFile because path may be dereferenced only when the fields were read well.
    // The second test, after the call, catches a relative path.
    if (f.Failed()) return BadField(r, f);
    Message problem;
    std::optional<std::vector<std::uint8_t>> bytes = ReadFile(f, *path, &problem);
    if (f.Failed()) return BadField(r, f);
    if (!bytes) return ErrorReply(r.id, ControlError::NoSuchFile, problem);
    Service::Job job;
    job.pace = Pace(basic);
    job.fromLine = static_cast<std::uint64_t>(fromLine);
    job.name = std::filesystem::path(*path).filename().string();
    // The survey starts at from_line, so the estimate and the counts leave out the skipped part.
    // No survey means that line lies past the end of the file, and nothing is queued.
    const std::optional<TextSurvey> survey =
        SurveyForControl(*bytes, s.target_.KanaLockOn(), job.pace, job.fromLine);
    if (!survey) {
        f.Fail({MessageId::FieldFromLinePastEnd, {}});
        return BadField(r, f);
    }
    // The bytes are moved into the job only now, as the survey still needed them.
    job.bytes = std::move(*bytes);
    job.lines = survey->lines;
    Json reply = OkReply(r.id);
    reply["ms_estimate"] = survey->ms;
    reply["lines"] = survey->lines;
    reply["untypable"] = survey->untypable.size();
    reply["job"] = s.Enqueue(std::move(job));
    return reply;
}

// Caps the list so that a large binary file cannot swell the reply. Check reports the full number
// beside it: with 2500 such characters the list has 1000 entries and untypable_count says 2500.
Json ControlCommands::UntypableList(const TextSurvey& survey) {
    Json list = Json::array();
    for (std::size_t i = 0; i < survey.untypable.size() && i < kMaxListedUntypable; ++i) {
        const UntypableCharacter& u = survey.untypable[i];
        list.push_back(Json{
            {"line", u.line}, {"col", u.column}, {"char", EncodeUtf8(u.c)}, {"code", CharacterCode(u.c)}});
    }
    return list;
}

std::optional<Json> ControlCommands::Check(Service& s, Session&, const ControlRequest& r, RequestFields& f) {
    const std::optional<std::string> text = f.OptionalString("text");
    const std::optional<std::string> path = f.OptionalString("path");
    // The two has_value() results are equal when both fields are given and when neither is, so
    // this asks for exactly one. It is tested only if the fields were read well, which leaves an
    // earlier problem to be reported.
    if (!f.Failed() && text.has_value() == path.has_value()) f.Fail({MessageId::FieldTextOrPath, {}});
    // The default follows the source, off for text and on for a file, the same as in type and
    // type_file; a check without the field thus uses the pace that typing would.
    const bool basic = f.Bool("basic", path.has_value());
    if (f.Failed()) return BadField(r, f);
    std::vector<std::uint8_t> bytes;
    if (text) {
        bytes.assign(text->begin(), text->end());
    } else {
        Message problem;
        std::optional<std::vector<std::uint8_t>> read = ReadFile(f, *path, &problem);
        if (f.Failed()) return BadField(r, f);
        if (!read) return ErrorReply(r.id, ControlError::NoSuchFile, problem);
        bytes = std::move(*read);
    }
    // Surveys the whole input from its first line and queues nothing. The result depends on the
    // kana lock at this moment, so a later change of the lock can alter it.
    const std::optional<TextSurvey> survey = SurveyForControl(bytes, s.target_.KanaLockOn(), Pace(basic));
    Json reply = OkReply(r.id);
    reply["untypable"] = survey ? UntypableList(*survey) : Json::array();
    reply["untypable_count"] = survey ? survey->untypable.size() : 0;
    reply["lines"] = survey ? survey->lines : 0;
    reply["ms_estimate"] = survey ? survey->ms : 0;
    return reply;
}

std::optional<Json> ControlCommands::Key(Service& s, Session&, const ControlRequest& r, RequestFields& f) {
    const std::optional<std::string> name = f.String("name");
    // A missing action means a tap, while one that is given but unknown sets Failed() and is
    // refused below.
    const std::size_t action = f.Has("action") ? f.Choice("action", kKeyActions).value_or(0) : 0;
    if (f.Failed()) return BadField(r, f);
    const Fm77avKey key = KeyNameToCode(std::string_view(*name));
    // The name must survive the trip to a code and back, so a spelling that the lookup takes but
    // that is not the key's own name is refused.
    if (key == fmkey::NONE || *name != Fm77avKeyNameOf(key)) {
        return ErrorReply(r.id, ControlError::BadField, {MessageId::FieldNoSuchKey, {{"name", *name}}});
    }
    if (s.target_.Key(key, kKeyActionValues[action]) == ControlRefusal::NotReady) {
        return ErrorReply(r.id, ControlError::NotReady);
    }
    return OkReply(r.id);
}

// Leaves a wait in the session instead of replying. Jobs that have already ended are accepted too,
// since the test asks only whether the id was ever given out.
std::optional<Json> ControlCommands::Wait(Service& s, Session& session, const ControlRequest& r,
                                          RequestFields& f) {
    const std::optional<std::int64_t> job = f.Integer("job", 1, INT64_MAX);
    // The upper bound keeps the timeout within 64 bits once it is turned into clock ticks. Zero is
    // allowed and makes the deadline now.
    const std::optional<std::int64_t> timeout =
        f.OptionalInteger("timeout_ms", 0, INT64_MAX / kTicksPerMillisecond);
    // nextJob_ is the first id not yet given: when it is 4, jobs 1 to 3 can be waited for.
    if (!f.Failed() && static_cast<std::uint64_t>(*job) >= s.nextJob_)
        f.Fail({MessageId::FieldNoSuchJob, {}});
    if (f.Failed()) return BadField(r, f);
    const ClockTicks deadline = timeout ? WhenAtLeast(ClockNow(), *timeout) : kNever;
    session.wait = Service::Wait{r.id, static_cast<std::uint64_t>(*job), deadline};
    return std::nullopt;  // StepWaits answers, this turn when the job has ended
}

// Ends the queued jobs here, one by one from the front, and then has the target stop typing. The
// queue is emptied first, so no waiting job is left to follow the stopped one.
std::optional<Json> ControlCommands::Stop(Service& s, Session& session, const ControlRequest& r,
                                          RequestFields&) {
    s.Send(session, OkReply(r.id));  // before the done events it brings
    while (!s.queued_.empty()) {
        // The id is copied because pop_front destroys the job, and the job leaves the queue before
        // EndJob reports it.
        const std::uint64_t id = s.queued_.front().id;
        s.queued_.pop_front();
        s.EndJob(id, "stopped");
    }
    // Only marked here, not ended; the mark is set before StopTyping so that it is in place when
    // the typing stops.
    if (s.running_) s.running_->stopped = true;
    s.target_.StopTyping();
    return std::nullopt;
}

std::optional<Json> ControlCommands::Mode(Service& s, Session&, const ControlRequest& r, RequestFields& f) {
    const std::optional<std::size_t> mode = f.Choice("mode", kModes);
    if (f.Failed()) return BadField(r, f);
    s.target_.SetMode(kModeValues[*mode]);
    return OkReply(r.id);
}

std::optional<Json> ControlCommands::Option(Service& s, Session&, const ControlRequest& r, RequestFields& f) {
    const std::optional<std::size_t> option = f.Choice("name", kOptions);
    // Bool would quietly turn a missing "on" into off, so its presence is asked for separately.
    if (!f.Failed() && !f.Has("on")) f.Fail({MessageId::FieldMissing, {{"field", "on"}}});
    const bool on = f.Bool("on", false);
    if (f.Failed()) return BadField(r, f);
    s.target_.SetOption(kOptionValues[*option], on);
    return OkReply(r.id);
}

std::optional<Json> ControlCommands::Arrows(Service& s, Session&, const ControlRequest& r, RequestFields& f) {
    const std::optional<std::size_t> arrows = f.Choice("arrows", kArrows);
    if (f.Failed()) return BadField(r, f);
    s.target_.SetArrows(static_cast<std::int32_t>(*arrows));
    return OkReply(r.id);
}

std::optional<Json> ControlCommands::Port(Service& s, Session&, const ControlRequest& r, RequestFields& f) {
    const std::optional<std::int64_t> port = f.Integer("port", 1, 31);
    if (f.Failed()) return BadField(r, f);
    // The request is refused with BusyPort and the port's number when the target will not take it;
    // an accepted choice says nothing yet about a device answering.
    if (s.target_.ChoosePort(static_cast<std::int32_t>(*port)) == ControlRefusal::BusyPort) {
        return ErrorReply(r.id, ControlError::BusyPort,
                          {MessageId::DetailPortNotListed, {{"port", std::to_string(*port)}}});
    }
    return OkReply(r.id);
}

// Replaces the session's subscriptions rather than adding to them. The whole list is checked
// before the session is touched, so one unknown name leaves the old set as it was, and an empty
// list clears it.
std::optional<Json> ControlCommands::Subscribe(Service& s, Session& session, const ControlRequest& r,
                                               RequestFields&) {
    const auto events = r.fields.find("events");
    if (events == r.fields.end() || !events->is_array()) {
        return ErrorReply(r.id, ControlError::BadField, {MessageId::FieldEventsNotAList, {}});
    }
    unsigned subscriptions = 0;
    for (const Json& event : *events) {
        std::size_t i = 0;
        while (kEvents[i] != nullptr && !(event.is_string() && event.get<std::string>() == kEvents[i])) ++i;
        if (kEvents[i] == nullptr) {
            return ErrorReply(r.id, ControlError::BadField, {MessageId::FieldEventsUnknown, {}});
        }
        // For ["state", "done"] the bits are 1 and 4, giving 5; a name listed twice sets the same
        // bit again.
        subscriptions |= 1u << i;
    }
    session.subscriptions = subscriptions;
    s.Send(session, OkReply(r.id));
    // The state as it is now, so a subscriber need not ask for it.
    session.stateSent.clear();
    // Sent after the reply, so a client first sees its request accepted. The client's wait for
    // Ready relies on this event when the link is already up.
    s.SendState(session, s.target_.Status());
    return std::nullopt;
}

std::optional<Json> ControlCommands::Exit(Service& s, Session&, const ControlRequest& r, RequestFields&) {
    s.target_.Exit();
    return OkReply(r.id);
}

// Learning is turned on unless "on" says otherwise, and naming a key while turning it off is
// refused as a contradiction.
std::optional<Json> ControlCommands::Learn(Service& s, Session&, const ControlRequest& r, RequestFields& f) {
    const bool on = f.Bool("on", true);
    const std::optional<std::string> name = f.OptionalString("key");
    if (!f.Failed() && name && !on) f.Fail({MessageId::FieldLearnKeyWithoutOn, {}});
    if (f.Failed()) return BadField(r, f);
    std::optional<Fm77avKey> mapNext;
    if (name) {
        const Fm77avKey key = KeyNameToCode(std::string_view(*name));
        // "NONE" is a valid choice here, unlike in Key. The lookup's NONE also stands for an
        // unknown name, so the literal text has to be tested first to tell the two apart.
        if (*name != "NONE" && (key == fmkey::NONE || *name != Fm77avKeyNameOf(key))) {
            return ErrorReply(r.id, ControlError::BadField, {MessageId::FieldNoSuchKey, {{"name", *name}}});
        }
        // Three cases reach the target: no value when no key was named, NONE when it was asked for
        // by name, or the key itself.
        mapNext = *name == "NONE" ? fmkey::NONE : key;
    }
    // An empty string means the target agreed; otherwise it is the reason, passed on to the client
    // as the detail of a Refused error.
    const std::string refusal = s.target_.Learn(on, mapNext);
    if (!refusal.empty())
        return ErrorReply(r.id, ControlError::Refused, {MessageId::DetailText, {{"text", refusal}}});
    return OkReply(r.id);
}

}  // namespace ombrix
