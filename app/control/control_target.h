#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/fm77av_key.h"
#include "keyboard/text_check.h"

namespace ombrix {

// What the program is doing, as a control client is told.
struct ControlStatus {
    std::string state;      // the status line's text ("Ready")
    std::string condition;  // the condition line's text, "" while all is well
    bool ready = false;     // the link takes keys now
    std::optional<std::int32_t> port;
    bool demo = false;
    std::string mode;  // "translation", "direct", "rkana"
    bool pause = false;
    bool autoStop = false;
    bool autoFire = false;
    bool zxcSpaces = false;
    std::string arrows;  // "cursor", "numpad", "diagonal"
};

// How a request ended when it could not be done.
enum class ControlRefusal {
    None,
    NotReady,  // the link cannot take it now
    BusyPort,  // no such port, or it is the one in use and cannot be chosen
};

enum class ControlKeyAction { Tap, Down, Up };

enum class ControlOption { Pause, AutoStop, AutoFire, ZxcSpaces };

// The program as the control socket drives it: each call is one of the
// requests the panel can make too, under the same rules.
class ControlTarget {
public:
    virtual ~ControlTarget() = default;

    virtual ControlStatus Status() const = 0;
    // Typing: one text at a time, from line fromLine (1 the first); `name`
    // names it where its end is said (a file's name, else empty).
    virtual void StartTyping(std::vector<std::uint8_t> bytes, const TypingPace& pace, const std::string& name,
                             std::uint64_t fromLine) = 0;
    virtual bool IsTyping() const = 0;
    // How many texts ended so far, and whether the last one was stopped.
    virtual std::uint32_t TypingEndings() const = 0;
    virtual bool LastTypingStopped() const = 0;
    virtual std::uint64_t TypingLine() const = 0;
    // Keys handed to the queue that have not all gone out yet.
    virtual bool KeysPending() const = 0;
    virtual std::int32_t TypingPercent() const = 0;
    virtual std::int64_t TypingMsLeft() const = 0;
    // Ends typing on a whole stroke, leaving no key held.
    virtual void StopTyping() = 0;
    virtual ControlRefusal Key(Fm77avKey key, ControlKeyAction action) = 0;
    virtual void SetMode(std::int32_t mode) = 0;
    virtual void SetOption(ControlOption option, bool on) = 0;
    // 0 cursor, 1 numeric pad, 2 diagonals.
    virtual void SetArrows(std::int32_t arrows) = 0;
    virtual ControlRefusal ChoosePort(std::int32_t port) = 0;
    // Learn mode on or off; with `mapNext`, on, and the next key or pad
    // button pressed is mapped to that key (NONE: none). The refusal's text,
    // or "" when done.
    virtual std::string Learn(bool on, std::optional<Fm77avKey> mapNext) = 0;
    virtual void Exit() = 0;
    // The kana lock a text typed now would start from.
    virtual bool KanaLockOn() const = 0;
};

}  // namespace ombrix
