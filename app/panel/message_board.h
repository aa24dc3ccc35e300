#pragma once

#include <cstdint>
#include <string>

#include "base/clock.h"
#include "base/message_table.h"
#include "base/user_message.h"

namespace ombrix {

// What the panel shows of the messages said. An error stays on the message
// line until its cause is gone (a port's failure once a link is Ready) or a
// newer error replaces it; a notice ("Saved ...", a port that appeared) shows
// only while no error does and fades after a few seconds; the demo's key
// echoes have their own line.
class MessageBoard {
public:
    static constexpr std::int64_t kNoticeMs = 5000;

    // The latest message (LatestUserMessage), each one taken once.
    void Take(const UserMessage& message, ClockTicks now);
    // The message line at `now`.
    const std::string& Line(ClockTicks now);
    const std::string& DemoEcho() const { return echo_; }

private:
    std::uint64_t serial_ = 0;
    std::string error_;
    bool errorEndsAtReady_ = false;
    std::string notice_;
    ClockTicks noticeSince_ = 0;
    std::string echo_;
    const std::string none_;
};

}  // namespace ombrix
