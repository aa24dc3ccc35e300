/*
 * Carries one request from the command line to a running Ombrix and turns the outcome into an exit
 * status. RunControlClient connects, then Client::Run picks the method for the action. These
 * methods send JSON lines through Ask, which numbers the request and passes events that come
 * before the matching reply to OnEvent. Waiting, for a job or for the Ready state, first
 * subscribes to events on the same connection, and requests go out one at a time. Status results
 * go to stdout; problems and the progress bar go to stderr, so output can be piped without them.
 */
#include "app/control/control_client.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/control/control_connection.h"
#include "app/control/control_protocol.h"
#include "app/panel/status_display.h"
#include "base/clock.h"
#include "base/language.h"
#include "base/message_table.h"

namespace ombrix {
namespace {

// How long a reply may take when no --timeout says (the panel's file chooser
// holds the program's loop while it is open).
constexpr std::int64_t kReplyWaitMs = 30000;
constexpr int kBarWidth = 30;

void Say(MessageId id, MessageArgs args = {}) {
    std::fprintf(stderr, "ombrix: %s\n", MessageText(id, DisplayLanguage(), args).c_str());
}

void Print(MessageId id, MessageArgs args = {}) {
    std::printf("%s\n", MessageText(id, DisplayLanguage(), args).c_str());
}

// One decimal is kept, so 1500 ms gives "1.5".
std::string Seconds(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ms) / 1000.0);
    return text;
}

class Client {
public:
    // The clock for --timeout starts here, once the connection is made, and is shared by all the
    // requests of the run. Both references must outlive the client. The bar is drawn only when
    // stderr is a terminal, so a redirected log holds no redrawn lines.
    Client(const CommandLine& options, ControlConnection& connection)
        : options_(options),
          connection_(connection),
          start_(ClockNow()),
          progress_(StandardErrorIsTerminal()) {}

    int Run();

private:
    // The reply to the request; the events before it go to OnEvent.
    std::optional<Json> Ask(Json request, std::int64_t waitMs);
    void OnEvent(const Json& event);
    // Milliseconds of --timeout left (at least 0), or -1 without one.
    std::int64_t Left() const;
    // With --timeout a reply still gets at least a second: with 200 ms left this gives 1000.
    // Otherwise a nearly spent timeout would make a running Ombrix look like one that does not
    // answer.
    std::int64_t ReplyWait() const {
        return options_.timeoutMs ? std::max<std::int64_t>(Left(), 1000) : kReplyWaitMs;
    }
    int SendText();
    int SendKey();
    int Status();
    int WaitForJob(std::uint64_t job);
    int WaitForReady();
    int Refused(const Json& reply);
    int NotReadyInTime();
    bool IsReadyState(const Json& state) const { return state == "Ready"; }
    void EndBar();

    const CommandLine& options_;
    ControlConnection& connection_;
    ClockTicks start_;
    bool progress_;
    bool barShown_ = false;
    // Set by OnEvent when a state event says Ready; WaitForReady loops on it, and SendKey clears
    // it before waiting again.
    bool readySeen_ = false;
    bool lost_ = false;
    int nextId_ = 1;
};

// The 0 floor matters: a timeout overrun by 50 ms must not come out as a negative number, since -1
// stands for no timeout at all.
std::int64_t Client::Left() const {
    if (!options_.timeoutMs) return -1;
    return std::max<std::int64_t>(0, *options_.timeoutMs - ElapsedMilliseconds(start_, ClockNow()));
}

// Takes the request by value because it adds the id; SendKey can so send the same request again
// under a new number. Returns nothing when the sending fails, the connection ends or the wait runs
// out, and callers turn that into kClientNoOmbrix in most cases.
std::optional<Json> Client::Ask(Json request, std::int64_t waitMs) {
    const int id = nextId_++;
    request["id"] = id;
    if (!connection_.Send(ControlLine(request))) {
        lost_ = true;
        return std::nullopt;
    }
    for (;;) {
        bool timedOut = false;
        const std::optional<std::string> line = connection_.ReadLine(waitMs, &timedOut);
        if (!line) {
            lost_ = !timedOut;
            return std::nullopt;
        }
        // Parsing without exceptions gives a discarded value for a malformed line; that is no
        // object, so the line is skipped like other stray input.
        Json message = Json::parse(*line, nullptr, false);
        if (!message.is_object()) continue;
        if (message.contains("event")) {
            OnEvent(message);
            continue;
        }
        // A reply without an id compares as null and never matches, so only the answer to this
        // very request ends the loop.
        if (message.value("id", Json()) == id) return message;
    }
}

void Client::OnEvent(const Json& event) {
    const std::string kind = event.value("event", "");
    if (kind == "state" && IsReadyState(event.value("state", Json()))) readySeen_ = true;
    if (kind != "progress" || !progress_) return;
    const int percent = event.value("percent", 0);
    const std::int64_t msLeft = event.value("ms_left", std::int64_t{0});
    // Clamping keeps both string lengths within 0 to kBarWidth; a negative count would turn into a
    // huge unsigned one. The division rounds down: 45 percent fills 45 * 30 / 100 = 13 cells.
    const int filled = std::clamp(percent, 0, 100) * kBarWidth / 100;
    // The carriage return draws each bar over the last one, with no newline; EndBar must therefore
    // run before other text goes to stderr.
    std::fprintf(
        stderr, "\r[%s%s] %s ", std::string(filled, '#').c_str(),
        std::string(kBarWidth - filled, ' ').c_str(),
        AutoTypingText(percent, msLeft, event.value("line", 0ull), event.value("lines", 0ull)).c_str());
    std::fflush(stderr);
    barShown_ = true;
}

void Client::EndBar() {
    if (barShown_) std::fputc('\n', stderr);
    barShown_ = false;
}

// Ends the bar first, then shows the reply's own message when it has one. The exit status comes
// from the error code, not from that text: "not_ready" gives 4, other errors give 1.
int Client::Refused(const Json& reply) {
    EndBar();
    if (reply.contains("message") && reply["message"].is_string()) {
        std::fprintf(stderr, "ombrix: %s\n", reply["message"].get<std::string>().c_str());
    } else {
        Say(MessageId::ClientRefused);
    }
    return reply.value("error", "") == "not_ready" ? kClientNotReady : kClientFailed;
}

int Client::NotReadyInTime() {
    EndBar();
    Say(MessageId::ClientNotReadyInTime, {{"seconds", Seconds(options_.timeoutMs.value_or(0))}});
    return kClientNotReady;
}

// Subscribes for the bar, then sends a wait request whose reply comes when the job ends or
// timeout_ms runs out. A job that ended before the wait was sent is still answered, so a short
// text cannot slip past.
int Client::WaitForJob(std::uint64_t job) {
    Json events = Json::array({"done"});
    if (progress_) events.push_back("progress");
    if (!Ask(Json{{"cmd", "subscribe"}, {"events", events}}, ReplyWait())) return kClientNoOmbrix;
    Json wait{{"cmd", "wait"}, {"job", job}};
    if (options_.timeoutMs) wait["timeout_ms"] = Left();
    // No limit on this side: the other end keeps the time through timeout_ms, and its "timeout"
    // reply is what leads to the status question below.
    const std::optional<Json> reply = Ask(wait, -1);
    EndBar();
    if (!reply) return kClientNoOmbrix;
    if (reply->value("ok", false)) {
        const std::string result = reply->value("result", "");
        if (result == "typed") return kClientDone;
        Say(MessageId::ClientJobEnded, {{"job", std::to_string(job)}, {"result", result}});
        return result == "stopped" ? kClientStopped : kClientFailed;
    }
    if (reply->value("error", "") != "timeout") return Refused(*reply);
    // Never started for want of a Ready link, or still typing.
    const std::optional<Json> status = Ask(Json{{"cmd", "status"}}, kReplyWaitMs);
    // A timeout has two causes with the same exit status but different messages, and the link's
    // state now tells them apart. Without a status reply the message is that of a job still
    // typing.
    if (status && !IsReadyState(status->value("state", Json()))) return NotReadyInTime();
    Say(MessageId::ClientStillTyping,
        {{"job", std::to_string(job)}, {"seconds", Seconds(options_.timeoutMs.value_or(0))}});
    return kClientNotReady;
}

int Client::SendText() {
    const bool file = options_.client == ControlClientAction::SendFile;
    Json request;
    if (file) {
        std::error_code failed;
        // The path is made absolute here, since type_file and check refuse a relative one. If that
        // fails, the name goes as given and the other end judges it.
        const std::filesystem::path full = std::filesystem::absolute(options_.clientValue, failed);
        request = {{"path", failed ? options_.clientValue : full.string()}};
    } else {
        request = {{"text", options_.clientValue}};
    }
    // The strict check sends the same text or path and the same basic flag first, so it surveys
    // what would be typed. One untypable character is enough to stop before the typing request is
    // made.
    if (options_.strict) {
        Json check = request;
        check["cmd"] = "check";
        check["basic"] = options_.basic;
        const std::optional<Json> reply = Ask(check, ReplyWait());
        if (!reply) return kClientNoOmbrix;
        if (!reply->value("ok", false)) return Refused(*reply);
        const Json& untypable = (*reply)["untypable"];
        if (untypable.is_array() && !untypable.empty()) {
            for (const Json& u : untypable) {
                Say(MessageId::ClientUntypable, {{"line", std::to_string(u.value("line", 0ull))},
                                                 {"col", std::to_string(u.value("col", 0ull))},
                                                 {"code", u.value("code", "")},
                                                 {"char", u.value("char", "")}});
            }
            Say(MessageId::ClientNothingSent);
            return kClientUntypable;
        }
    }
    request["cmd"] = file ? "type_file" : "type";
    request["basic"] = options_.basic;
    const std::optional<Json> reply = Ask(request, ReplyWait());
    if (!reply) return kClientNoOmbrix;
    if (!reply->value("ok", false)) return Refused(*reply);
    const std::uint64_t job = reply->value("job", 0ull);
    // Without --wait, success means the job was accepted, not that it was typed.
    if (!options_.wait) return kClientDone;
    return WaitForJob(job);
}

int Client::WaitForReady() {
    // The other end sends its current state right after the reply to subscribe, so a link that is
    // already Ready ends the loop without a change of state. An event read inside Ask may already
    // have set readySeen_.
    if (!Ask(Json{{"cmd", "subscribe"}, {"events", {"state"}}}, ReplyWait())) return kClientNoOmbrix;
    while (!readySeen_) {
        bool timedOut = false;
        const std::optional<std::string> line = connection_.ReadLine(Left(), &timedOut);
        if (!line) return timedOut ? NotReadyInTime() : kClientNoOmbrix;
        const Json message = Json::parse(*line, nullptr, false);
        if (message.is_object() && message.contains("event")) OnEvent(message);
    }
    return kClientDone;
}

int Client::SendKey() {
    const Json request{{"cmd", "key"}, {"name", options_.clientValue}, {"action", "tap"}};
    // Tries the key, and on "not_ready" with --wait waits for the link and tries again. It loops
    // because the link can drop between the Ready event and the next try.
    for (;;) {
        const std::optional<Json> reply = Ask(request, ReplyWait());
        if (!reply) return kClientNoOmbrix;
        if (reply->value("ok", false)) return kClientDone;
        if (reply->value("error", "") != "not_ready" || !options_.wait) return Refused(*reply);
        // A Ready seen earlier would end the wait at once, so it is forgotten first.
        readySeen_ = false;
        if (const int waited = WaitForReady(); waited != kClientDone) return waited;
    }
}

int Client::Status() {
    if (options_.wait) {
        if (const int waited = WaitForReady(); waited != kClientDone) return waited;
    }
    const std::optional<Json> reply = Ask(Json{{"cmd", "status"}}, ReplyWait());
    if (!reply) return kClientNoOmbrix;
    const Json& s = *reply;
    std::printf("%s\n", ShownLinkText(s.value("state", "")).c_str());
    const std::string condition = s.value("condition", "");
    if (!condition.empty()) std::printf("%s\n", ShownLinkText(condition).c_str());
    // The port is null in the reply when there is none, and the line is then left out.
    if (s["port"].is_number()) {
        Print(s.value("demo", false) ? MessageId::StatusPortDemo : MessageId::StatusPort,
              {{"port", std::to_string(s["port"].get<int>())}});
    }
    Print(MessageId::StatusMode, {{"mode", s.value("mode", "")}});
    const Json& job = s["job"];
    if (job.is_object()) {
        Print(MessageId::StatusJob,
              {{"job", std::to_string(job.value("id", 0ull))},
               {"progress", AutoTypingText(job.value("percent", 0), job.value("ms_left", std::int64_t{0}),
                                           job.value("line", 0ull), job.value("lines", 0ull))}});
    }
    if (s["queued"].is_array() && !s["queued"].empty()) {
        Print(MessageId::StatusQueuedJobs, {{"count", std::to_string(s["queued"].size())}});
    }
    return kClientDone;
}

int Client::Run() {
    switch (options_.client) {
        case ControlClientAction::SendText:
        case ControlClientAction::SendFile:
            return SendText();
        case ControlClientAction::SendKey:
            return SendKey();
        case ControlClientAction::Status:
        // None falls in with Status, so a run without an action just reports.
        case ControlClientAction::None:
            break;
    }
    return Status();
}

}  // namespace

int RunControlClient(const CommandLine& options, const std::string& address) {
    ControlConnection connection;
    Message problem;
    switch (connection.Connect(address, &problem)) {
        case ControlConnection::Outcome::Connected:
            break;
        case ControlConnection::Outcome::NoneRunning:
            Say(MessageId::ClientNoOmbrix, {{"problem", problem}});
            return kClientNoOmbrix;
        case ControlConnection::Outcome::Failed:
            Say(MessageId::ClientFailed, {{"problem", problem}});
            return kClientNoOmbrix;
    }
    // The methods return kClientNoOmbrix without a word of their own, so the message is given once
    // here. The connection failures above have said theirs and returned already.
    const int status = Client(options, connection).Run();
    if (status == kClientNoOmbrix) Say(MessageId::ClientNoAnswer);
    return status;
}

}  // namespace ombrix
