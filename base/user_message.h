#pragma once

#include <cstdint>
#include <string>

// The latest message a user must act on (a port that would not open and why,
// a text refused, where a file was saved), for the panel's message line. The
// layers that find such a thing post it here beside their console line; the
// panel shows whatever came last.
namespace ombrix {

struct UserMessage {
    std::string text;
    std::uint64_t serial = 0;  // grows with every message; 0: none yet
};

void TellUser(std::string text);
UserMessage LatestUserMessage();
// Forgets the message, as at start-up (for tests).
void ClearUserMessage();

}  // namespace ombrix
