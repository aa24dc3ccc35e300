/*
 * Translates between lines on the wire and the values that requests and replies are made of.
 * ParseControlLine yields either a request or a finished error reply, which can be sent as it is.
 * Error replies take their code and text from one table, and ControlLine turns a reply or event
 * into bytes. RequestFields reads typed values out of a request and remembers the first fault, so
 * several fields can be read in a row and Failed() asked once at the end.
 */
#include "app/control/control_protocol.h"

#include <array>
#include <cstring>

#include "base/message_table.h"

namespace ombrix {
namespace {

struct ErrorRow {
    ControlError error;
    const char* code;
    MessageId message;
};

constexpr std::array<ErrorRow, 10> kErrors{{
    {ControlError::BadJson, "bad_json", MessageId::ControlBadJson},
    {ControlError::UnknownCmd, "unknown_cmd", MessageId::ControlUnknownCmd},
    {ControlError::BadField, "bad_field", MessageId::ControlBadField},
    {ControlError::TooLong, "too_long", MessageId::ControlTooLong},
    {ControlError::NoSuchFile, "no_such_file", MessageId::ControlNoSuchFile},
    {ControlError::NotReady, "not_ready", MessageId::ControlNotReady},
    {ControlError::Timeout, "timeout", MessageId::ControlTimeout},
    {ControlError::BusyPort, "busy_port", MessageId::ControlBusyPort},
    {ControlError::TooManyClients, "too_many_clients", MessageId::ControlTooManyClients},
    {ControlError::Refused, "refused", MessageId::ControlRefused},
}};

const ErrorRow& RowOf(ControlError error) {
    for (const ErrorRow& row : kErrors) {
        if (row.error == error) return row;
    }
    // An error without a row is reported as bad_json, the first row, so a new ControlError needs
    // its own entry above.
    return kErrors.front();
}

}  // namespace

const char* ControlErrorCode(ControlError error) {
    return RowOf(error).code;
}

std::variant<ControlRequest, Json> ParseControlLine(const std::string& line) {
    // With exceptions turned off, bad syntax gives a discarded value, told apart below from valid
    // JSON such as [1] that is not an object.
    Json parsed = Json::parse(line, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return ErrorReply(nullptr, ControlError::BadJson,
                          parsed.is_discarded() ? Message{} : Message{MessageId::DetailNotAnObject, {}});
    }
    ControlRequest request;
    // The id is read before cmd is checked, so that a bad cmd is still answered under it; any JSON
    // type is taken and echoed.
    if (auto id = parsed.find("id"); id != parsed.end()) request.id = *id;
    const auto cmd = parsed.find("cmd");
    if (cmd == parsed.end() || !cmd->is_string()) {
        return ErrorReply(request.id, ControlError::BadField,
                          {MessageId::FieldNotString, {{"field", "cmd"}}});
    }
    request.cmd = cmd->get<std::string>();
    // Moved last: id and cmd were copied out of parsed above, and both stay among the fields.
    request.fields = std::move(parsed);
    return request;
}

Json OkReply(const Json& id) {
    return Json{{"id", id}, {"ok", true}};
}

Json ErrorReply(const Json& id, ControlError error, const Message& detail) {
    const ErrorRow& row = RowOf(error);
    const MessageArg none("detail", "");
    const MessageArg after("detail", Message{MessageId::DetailAfterColon, {{"detail", detail}}});
    const std::string message =
        MessageText(row.message, DisplayLanguage(), {detail.id == MessageId::Count ? none : after});
    return Json{{"id", id}, {"ok", false}, {"error", row.code}, {"message", message}};
}

std::string ControlLine(const Json& message) {
    // dump escapes line breaks inside strings, so the LF added here is the message's only one.
    return message.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<std::string> RequestFields::OptionalString(const char* name) {
    const auto it = fields_.find(name);
    if (it == fields_.end()) return std::nullopt;
    if (!it->is_string()) {
        Fail({MessageId::FieldNotString, {{"field", name}}});
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<std::string> RequestFields::String(const char* name) {
    // A field given as null counts as present, so it fails as not a string rather than as missing.
    if (!Has(name)) {
        Fail({MessageId::FieldMissing, {{"field", name}}});
        return std::nullopt;
    }
    return OptionalString(name);
}

bool RequestFields::Bool(const char* name, bool absent) {
    const auto it = fields_.find(name);
    if (it == fields_.end()) return absent;
    if (!it->is_boolean()) {
        Fail({MessageId::FieldNotBool, {{"field", name}}});
        return absent;
    }
    return it->get<bool>();
}

std::optional<std::int64_t> RequestFields::OptionalInteger(const char* name, std::int64_t min,
                                                           std::int64_t max) {
    const auto it = fields_.find(name);
    if (it == fields_.end()) return std::nullopt;
    // The unsigned test comes before the signed reads: 18446744073709551615 would otherwise turn
    // into -1 and could pass a range that holds it. 5.0 is a float and fails too.
    if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX) ||
        it->get<std::int64_t>() < min || it->get<std::int64_t>() > max) {
        Fail({MessageId::FieldNotInRange,
              {{"field", name}, {"low", std::to_string(min)}, {"high", std::to_string(max)}}});
        return std::nullopt;
    }
    return it->get<std::int64_t>();
}

std::optional<std::int64_t> RequestFields::Integer(const char* name, std::int64_t min, std::int64_t max) {
    if (!Has(name)) {
        Fail({MessageId::FieldMissing, {{"field", name}}});
        return std::nullopt;
    }
    return OptionalInteger(name, min, max);
}

std::optional<std::size_t> RequestFields::Choice(const char* name, const char* const* choices) {
    const std::optional<std::string> value = String(name);
    if (!value) return std::nullopt;
    std::string names;
    for (std::size_t i = 0; choices[i] != nullptr; ++i) {
        if (*value == choices[i]) return i;
        // With choices a, b, c and the value "x", names ends as "a, b, c" for the error text.
        names += std::string(i == 0 ? "" : ", ") + choices[i];
    }
    Fail({MessageId::FieldNotAChoice, {{"field", name}, {"names", names}}});
    return std::nullopt;
}

}  // namespace ombrix
