/*
 * Sorts each new message by its id into an error, a notice or a demo echo, and picks the text for
 * the message line. Take stores the texts and Line chooses among them, an error before a notice.
 * Both may clear an old notice, so Line changes state too.
 */
#include "app/panel/message_board.h"

#include <array>

namespace ombrix {
namespace {

enum class Kind { Error, LinkError, Notice, DemoEcho };

struct KindRow {
    MessageId id;
    Kind kind;
};

// Every message not named here is an error that stays until a newer one.
constexpr std::array<KindRow, 10> kKinds{{
    {MessageId::PortSilentAtHandshake, Kind::LinkError},
    {MessageId::PortSilentAtModel, Kind::LinkError},
    {MessageId::PortSilentAtSetUp, Kind::LinkError},
    {MessageId::PortDoesNotOpen, Kind::LinkError},
    {MessageId::PortDoesNotOpenHelp, Kind::LinkError},
    {MessageId::PortFailed, Kind::LinkError},
    {MessageId::PortDoesNotAnswer, Kind::LinkError},
    {MessageId::PortAppeared, Kind::Notice},
    {MessageId::ComLogSaved, Kind::Notice},
    {MessageId::DemoKey, Kind::DemoEcho},
}};

Kind KindOf(MessageId id) {
    for (const KindRow& row : kKinds) {
        if (row.id == id) return row.kind;
    }
    return Kind::Error;
}

}  // namespace

void MessageBoard::Take(const UserMessage& message, ClockTicks now) {
    // serial_ starts at 0, so a message with serial 0 is never taken.
    if (message.serial == serial_) return;
    serial_ = message.serial;
    if (message.id == MessageId::Count) {  // the link is Ready: its failures are over
        // An error of Kind::Error survives a Ready link; only a newer error replaces it.
        if (errorEndsAtReady_) error_.clear();
        notice_.clear();
        return;
    }
    switch (KindOf(message.id)) {
        case Kind::DemoEcho:
            echo_ = message.text;
            break;
        case Kind::Notice:
            notice_ = message.text;
            noticeSince_ = now;
            break;
        case Kind::LinkError:
        case Kind::Error:
            error_ = message.text;
            errorEndsAtReady_ = KindOf(message.id) == Kind::LinkError;
            notice_.clear();
            break;
    }
}

const std::string& MessageBoard::Line(ClockTicks now) {
    if (!error_.empty()) return error_;
    // A notice taken at 1000 ms still shows at 5999 ms and is cleared at 6000 ms.
    if (!notice_.empty() && ElapsedMilliseconds(noticeSince_, now) < kNoticeMs) return notice_;
    notice_.clear();
    return none_;
}

}  // namespace ombrix
