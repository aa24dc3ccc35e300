#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/message_table.h"

// Version 1 of the control protocol: one JSON object per line, each request
// answered by one reply, in order; events to subscribers in between.
namespace ombrix {

using Json = nlohmann::json;

inline constexpr int kControlProtocolVersion = 1;

enum class ControlError {
    BadJson,
    UnknownCmd,
    BadField,
    TooLong,
    NoSuchFile,
    NotReady,
    Timeout,
    BusyPort,
    TooManyClients,
    Refused,  // the program does not do it now; the message says why
};

// The code a reply names ("bad_json").
const char* ControlErrorCode(ControlError error);

struct ControlRequest {
    std::string cmd;
    Json id;  // null when the request gave none
    Json fields;
};

// The request on a line, or the error reply it gets.
std::variant<ControlRequest, Json> ParseControlLine(const std::string& line);

Json OkReply(const Json& id);
// The message names what was wrong: the error's own text, and the detail
// after it when there is one.
Json ErrorReply(const Json& id, ControlError error, const Message& detail = {});

// A reply or event as it goes on the wire: compact UTF-8 and a LF (bytes of
// strings that are not UTF-8 become U+FFFD).
std::string ControlLine(const Json& message);

// The fields of a request, each checked for its type; the first that is
// wrong is kept for the error reply.
class RequestFields {
public:
    explicit RequestFields(const Json& fields) : fields_(fields) {}

    std::optional<std::string> String(const char* name);  // required
    std::optional<std::string> OptionalString(const char* name);
    bool Bool(const char* name, bool absent);
    std::optional<std::int64_t> Integer(const char* name, std::int64_t min, std::int64_t max);  // required
    std::optional<std::int64_t> OptionalInteger(const char* name, std::int64_t min, std::int64_t max);
    bool Has(const char* name) const { return fields_.contains(name); }
    // The index of the value among the choices, which end with a null.
    std::optional<std::size_t> Choice(const char* name, const char* const* choices);

    bool Failed() const { return problem_.id != MessageId::Count; }
    const Message& Problem() const { return problem_; }
    void Fail(Message problem) {
        if (!Failed()) problem_ = std::move(problem);
    }

private:
    const Json& fields_;
    Message problem_;
};

}  // namespace ombrix
