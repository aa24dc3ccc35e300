#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/message_table.h"

namespace ombrix {

// A client's connection to a running Ombrix's control endpoint.
class ControlConnection {
public:
    ControlConnection();
    ~ControlConnection();
    ControlConnection(const ControlConnection&) = delete;
    ControlConnection& operator=(const ControlConnection&) = delete;

    enum class Outcome { Connected, NoneRunning, Failed };
    // NoneRunning: nothing listens there (no socket, a stale one, no pipe).
    Outcome Connect(const std::string& address, Message* problem);
    // The whole line, LF included; false when the connection broke.
    bool Send(const std::string& line);
    // The next line without its LF; nothing when the time ran out (timedOut
    // set) or the connection closed. A negative time waits for ever.
    std::optional<std::string> ReadLine(std::int64_t timeoutMs, bool* timedOut);

private:
    struct Impl;
    // Appends what arrives within `waitMs` (negative: until something does),
    // perhaps nothing; false when the connection closed or failed.
    bool ReadMore(std::int64_t waitMs);

    std::unique_ptr<Impl> impl_;
    std::string buffer_;  // received, not yet taken as lines
};

// Whether standard error is a terminal (a progress bar is drawn there).
bool StandardErrorIsTerminal();

}  // namespace ombrix
