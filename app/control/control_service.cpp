/*
 * Keeps one session per client and one queue of typing jobs, and ties both to the target. Receive
 * feeds a session's reader, Answer passes its complete lines to Handle, and Send collects what
 * goes back in the session's output. Step carries whatever takes time: it ends and starts jobs,
 * then settles waits from results_, then sends events. That order lets a wait be answered in the
 * same step in which its job ends.
 */
#include "app/control/control_service.h"

#include <algorithm>
#include <utility>

#include "base/user_message.h"

namespace ombrix {
namespace {

// Results kept for `wait` on jobs that ended long ago.
constexpr std::size_t kKeptResults = 1024;

}  // namespace

// What was said before a client could listen is no news to it.
ControlService::ControlService(ControlTarget& target)
    : target_(target), lastMessageSerial_(LatestUserMessage().serial) {}

std::optional<int> ControlService::Open() {
    if (sessions_.size() >= kMaxClients) return std::nullopt;
    const int client = nextClient_++;
    sessions_.emplace(client, Session{});
    return client;
}

std::string ControlService::RefusalLine() {
    return ControlLine(
        ErrorReply(nullptr, ControlError::TooManyClients,
                   {MessageId::DetailAtMostClients, {{"count", std::to_string(kMaxClients)}}}));
}

void ControlService::Close(int client) {
    sessions_.erase(client);
}

void ControlService::Receive(int client, std::string_view bytes) {
    const auto it = sessions_.find(client);
    if (it == sessions_.end()) return;
    it->second.reader.Feed(bytes);
    Answer(it->second);
}

// The pointer stays good while other clients come and go, since map elements do not move, but not
// past Close for this client.
std::string* ControlService::Output(int client) {
    const auto it = sessions_.find(client);
    return it == sessions_.end() ? nullptr : &it->second.output;
}

bool ControlService::OverLimit(int client) const {
    const auto it = sessions_.find(client);
    return it != sessions_.end() && it->second.output.size() > kMaxOutputBytes;
}

bool ControlService::TakesInput(int client) const {
    const auto it = sessions_.find(client);
    return it != sessions_.end() && !it->second.wait;
}

void ControlService::Answer(Session& session) {
    // The wait is checked anew before each line, because handling one may set a wait that holds
    // the rest.
    while (!session.wait && session.reader.HasLine()) {
        const ControlLineReader::Line line = session.reader.TakeLine();
        if (line.tooLong) {
            Send(session, ErrorReply(nullptr, ControlError::TooLong));
        } else {
            Handle(session, line.text);
        }
    }
}

void ControlService::Send(Session& session, const Json& message) {
    // Past the limit the client is dropped; nothing more piles up meanwhile.
    if (session.output.size() > kMaxOutputBytes) return;
    // The limit is tested before adding, so one message can carry the output past it, which is
    // what OverLimit looks for.
    session.output += ControlLine(message);
}

void ControlService::Broadcast(Subscription kind, const Json& event) {
    for (auto& [client, session] : sessions_) {
        if (session.subscriptions & kind) Send(session, event);
    }
}

std::uint64_t ControlService::Enqueue(Job job) {
    job.id = nextJob_++;
    queued_.push_back(std::move(job));
    return queued_.back().id;
}

std::optional<std::string> ControlService::ResultOf(std::uint64_t job) const {
    const auto it = results_.find(job);
    if (it == results_.end()) return std::nullopt;
    return it->second;
}

// The id comes by value since StepJobs passes running_->id, which the reset destroys. Ending some
// other job leaves the running one alone.
void ControlService::EndJob(std::uint64_t id, const char* result) {
    if (running_ && running_->id == id) running_.reset();
    results_[id] = result;
    // Job ids grow and the map is sorted by them, so the entry dropped is the one with the lowest
    // id.
    if (results_.size() > kKeptResults) results_.erase(results_.begin());
    Broadcast(kDone, Json{{"event", "done"}, {"job", id}, {"result", result}});
}

void ControlService::StepJobs() {
    // Typing can be over while keys are still queued, so both must be done before the job ends.
    if (running_ && !target_.IsTyping() && !target_.KeysPending()) {
        // A STOP on the panel ends it as a stop request does.
        const bool stopped = running_->stopped || (target_.TypingEndings() != running_->endingsBefore &&
                                                   target_.LastTypingStopped());
        EndJob(running_->id, stopped ? "stopped" : "typed");
    }
    // The next job can start in the same step that ended the last one. Typing that no job started
    // holds the queue back too.
    if (running_ || queued_.empty() || target_.IsTyping() || !target_.Status().ready) return;
    Job job = std::move(queued_.front());
    queued_.pop_front();
    // The endings count is read before StartTyping, so that an ending of this text, however soon,
    // differs from it.
    running_ = RunningJob{job.id, job.lines, target_.TypingEndings(), false};
    lastProgress_ = ClockNow();
    target_.StartTyping(std::move(job.bytes), job.pace, job.name, job.fromLine);
}

void ControlService::StepWaits() {
    const ClockTicks now = ClockNow();
    for (auto& [client, session] : sessions_) {
        if (!session.wait) continue;
        // The result is looked up before the deadline, so a job that ended just as the time ran
        // out still gives its result.
        const std::optional<std::string> result = ResultOf(session.wait->job);
        if (result) {
            Json reply = OkReply(session.wait->id);
            reply["job"] = session.wait->job;
            reply["result"] = *result;
            Send(session, reply);
        } else if (now >= session.wait->deadline) {
            Send(session, ErrorReply(session.wait->id, ControlError::Timeout,
                                     {MessageId::DetailJobStillRunning,
                                      {{"job", std::to_string(session.wait->job)}}}));
        } else {
            continue;
        }
        // The wait is cleared first, as Answer takes no line while one is set.
        session.wait.reset();
        Answer(session);
    }
}

Json ControlService::JobJson() const {
    if (!running_) return nullptr;
    return Json{{"id", running_->id},
                {"percent", target_.TypingPercent()},
                {"line", target_.TypingLine()},
                {"lines", running_->lines},
                {"ms_left", target_.TypingMsLeft()}};
}

void ControlService::SendState(Session& session, const ControlStatus& status) {
    // The LF between the two keeps "a" with "bc" and "ab" with "c" from comparing as equal.
    std::string state = status.state + '\n' + status.condition;
    if (!(session.subscriptions & kState) || state == session.stateSent) return;
    session.stateSent = std::move(state);
    Send(session, Json{{"event", "state"}, {"state", status.state}, {"condition", status.condition}});
}

void ControlService::StepEvents() {
    const ControlStatus status = target_.Status();
    for (auto& [client, session] : sessions_) SendState(session, status);
    const UserMessage message = LatestUserMessage();
    if (message.serial != lastMessageSerial_) {
        lastMessageSerial_ = message.serial;
        if (!message.text.empty()) Broadcast(kMessage, Json{{"event", "message"}, {"text", message.text}});
    }
    const ClockTicks now = ClockNow();
    if (running_ && now >= WhenAtLeast(lastProgress_, kProgressEveryMs)) {
        // Counted from this step, not from the time the event was due, so a late step delays the
        // next event instead of bunching them.
        lastProgress_ = now;
        Json event = JobJson();
        event["job"] = event["id"];
        event.erase("id");
        event["event"] = "progress";
        Broadcast(kProgress, event);
    }
}

void ControlService::Step() {
    StepJobs();
    StepWaits();
    StepEvents();
}

ClockTicks ControlService::NextDeadline() const {
    ClockTicks next = kNever;
    bool progressWatched = false;
    for (const auto& [client, session] : sessions_) {
        if (session.wait) next = std::min(next, session.wait->deadline);
        progressWatched = progressWatched || (session.subscriptions & kProgress) != 0;
    }
    // Progress counts only while someone subscribes to it, so an unwatched job sets no deadline of
    // its own.
    if (running_ && progressWatched) next = std::min(next, WhenAtLeast(lastProgress_, kProgressEveryMs));
    return next;
}

}  // namespace ombrix
