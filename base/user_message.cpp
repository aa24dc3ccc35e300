/*
 * Holds one message for the whole program; each new one replaces the text and raises serial, so
 * the same text posted twice still shows as new.
 */
#include "base/user_message.h"

#include <utility>

namespace ombrix {
namespace {

UserMessage& Latest() {
    static UserMessage latest;
    return latest;
}

}  // namespace

void TellUser(std::string text) {
    UserMessage& latest = Latest();
    latest.text = std::move(text);
    ++latest.serial;
}

UserMessage LatestUserMessage() {
    return Latest();
}

void ClearUserMessage() {
    Latest() = UserMessage{};
}

}  // namespace ombrix
