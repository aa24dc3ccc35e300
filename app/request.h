#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/message_table.h"

// What a user can ask of the program, whichever way it comes: a click on the
// panel (each row names its request), the command line's file, a drop, the
// file chooser's answer, the control socket. Application::Do applies
// one and says how it went.
//
// A new request: a kind here, its case in Do (application_requests.cpp), and
// a row's request column where the panel offers it.
namespace ombrix {

enum class RequestKind : std::uint8_t {
    None,  // a widget that asks nothing
    Exit,
    TapKey,  // `value`: the FM77AV key; `shift`, `ctrl`, `graph` held with it
    RealignKanaLock,
    SecretMessage,
    SetMode,    // `value`: the InputMode
    SetPaused,  // `on`: the switch's new state, as for the next three
    SetAutoStop,
    SetAutoFire,
    SetZxcSpaces,
    SetArrows,   // `value`: the ArrowMapping
    ChooseFile,  // the file chooser, then the file chosen; `value` 1: AUTO-TYPE(BASIC)'s waits
    TypeFile,    // `text`: the file's name, from line `fromLine`; `lineWaitMs`
    TypeText,    // `bytes`: the text; `lineWaitMs`
    Paste,
    Resume,  // the remembered file from the line where it stopped
    Stop,
    ChoosePort,  // `value`: the port number
    StartDemo,
    SaveComLog,
    NextPadPreset,  // the pads' next preset of keys
    PressKey,       // `value`: the FM77AV key, held until its ReleaseKey
    ReleaseKey,     // `value`: a key a PressKey held
    LearnKeys,      // `on`: keys and pad buttons are named instead of sent
    LearnMapping,   // `value`: the FM77AV key (NONE: none) the next key or button named is mapped to
};

struct Request {
    RequestKind kind = RequestKind::None;
    std::int32_t value = 0;
    bool on = false;
    bool shift = false;
    bool ctrl = false;
    bool graph = false;
    std::uint64_t lineWaitMs = 0;  // after each RETURN; the characters' wait is the settings'
    std::uint64_t fromLine = 1;
    std::string text;
    std::vector<std::uint8_t> bytes;

    static Request Of(RequestKind kind, std::int32_t value = 0) {
        Request r;
        r.kind = kind;
        r.value = value;
        return r;
    }
    static Request Switch(RequestKind kind, bool on) {
        Request r = Of(kind);
        r.on = on;
        return r;
    }
    static Request File(std::string name, std::uint64_t lineWaitMs, std::uint64_t fromLine = 1) {
        Request r = Of(RequestKind::TypeFile);
        r.text = std::move(name);
        r.lineWaitMs = lineWaitMs;
        r.fromLine = fromLine;
        return r;
    }
};

// Done, or refused with the reason (an entry of the message table).
struct RequestOutcome {
    bool done = true;
    MessageId reason = MessageId::Count;

    static RequestOutcome Done() { return {}; }
    static RequestOutcome Refused(MessageId why) { return {false, why}; }
};

}  // namespace ombrix
