#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/control/control_line_reader.h"
#include "app/control/control_protocol.h"
#include "app/control/control_target.h"
#include "base/clock.h"

namespace ombrix {

// The control protocol over any byte stream: the clients' lines become
// requests to the target, their replies and events wait in each client's
// output for the endpoint to write. Typing requests become jobs that run one
// at a time, in order, each once the link is Ready and nothing else types.
class ControlService {
public:
    static constexpr std::size_t kMaxClients = 8;
    static constexpr std::size_t kMaxOutputBytes = std::size_t{1} << 20;
    static constexpr std::int64_t kProgressEveryMs = 1000;

    explicit ControlService(ControlTarget& target);
    ControlService(const ControlService&) = delete;
    ControlService& operator=(const ControlService&) = delete;

    // A new client, or nothing when kMaxClients are connected; the one turned
    // away is sent RefusalLine().
    std::optional<int> Open();
    static std::string RefusalLine();
    void Close(int client);
    // Bytes from a client: each complete line is answered (a `wait` holds
    // the lines after it until it is answered).
    void Receive(int client, std::string_view bytes);
    // What waits to be written to the client; the endpoint erases what it wrote.
    std::string* Output(int client);
    // A client that does not read: its output passed kMaxOutputBytes.
    bool OverLimit(int client) const;
    // Whether the client's lines are taken now (not while a wait holds them).
    bool TakesInput(int client) const;
    std::size_t ClientCount() const { return sessions_.size(); }

    // Once a turn, after the controller's step: jobs start and end, waits end,
    // events go out.
    void Step();
    // The first reading at which Step has timed work (a wait's time limit,
    // the next progress event); kNever while idle.
    ClockTicks NextDeadline() const;

private:
    enum Subscription : unsigned { kState = 1, kProgress = 2, kDone = 4, kMessage = 8 };

    struct Wait {
        Json id;
        std::uint64_t job = 0;
        ClockTicks deadline = kNever;
    };
    struct Session {
        ControlLineReader reader;
        std::string output;
        unsigned subscriptions = 0;
        std::string stateSent;  // the state and condition of the last state event
        std::optional<Wait> wait;
    };
    struct Job {
        std::uint64_t id = 0;
        std::vector<std::uint8_t> bytes;
        TypingPace pace;
        std::string name;
        std::uint64_t fromLine = 1;
        std::uint64_t lines = 0;
    };
    struct RunningJob {
        std::uint64_t id = 0;
        std::uint64_t lines = 0;
        std::uint32_t endingsBefore = 0;  // the target's TypingEndings() at the start
        bool stopped = false;
    };
    friend struct ControlCommands;

    void Answer(Session& session);
    void Handle(Session& session, const std::string& line);
    void Send(Session& session, const Json& message);
    void Broadcast(Subscription kind, const Json& event);
    void StepJobs();
    void EndJob(std::uint64_t id, const char* result);
    void StepWaits();
    void StepEvents();
    // The state event to a subscriber whose last one said something else.
    void SendState(Session& session, const ControlStatus& status);
    // The job's result once it has ended, else nothing.
    std::optional<std::string> ResultOf(std::uint64_t job) const;
    Json JobJson() const;
    std::uint64_t Enqueue(Job job);

    ControlTarget& target_;
    std::map<int, Session> sessions_;
    int nextClient_ = 1;
    std::deque<Job> queued_;
    std::optional<RunningJob> running_;
    std::uint64_t nextJob_ = 1;
    std::map<std::uint64_t, std::string> results_;
    ClockTicks lastProgress_ = 0;
    std::uint64_t lastMessageSerial_ = 0;
};

}  // namespace ombrix
