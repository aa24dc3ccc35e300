#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/language.h"
#include "base/message_table.h"

namespace ombrix {

enum class ControlClientAction { None, SendText, SendFile, SendKey, Status };

// What the program was asked to do from its command line.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool listPorts = false;
    bool listPads = false;
    // Learn mode from the start: keys and pad buttons are named, not sent.
    bool learnKeys = false;
    // The demo transmitter inside the program, at once or once no port's
    // device answers.
    bool demo = false;
    bool demoFallback = false;
    // Start with the defaults and keep nothing for the next run.
    bool noSettings = false;
    // Connect to this port only; no automatic search.
    std::optional<std::int32_t> port;
    // A file to type once the link is Ready, and the wait after each line
    // (a plain argument, as "Open with" gives it, is typed as --type-basic).
    std::string typeFile;
    std::uint64_t typeLineWaitMs = 0;
    // The language to speak in, kept for the next runs.
    std::optional<Language> language;
    bool typeBasic = false;
    // Typing starts at this line of the file (from 1).
    std::optional<std::uint64_t> fromLine;
    // The waits after each RETURN and after each character, in milliseconds.
    std::optional<std::uint64_t> lineWaitMs;
    std::optional<std::uint64_t> charWaitMs;
    // Window pixels per panel pixel; the desktop's when not given.
    std::optional<int> scale;
    // Check a file for characters without a key, and exit.
    std::string checkFile;
    // The control socket or pipe: another name, or none at all.
    std::string controlAddress;
    bool noControl = false;
    // As a client of a running Ombrix: what to ask it, and how to wait.
    ControlClientAction client = ControlClientAction::None;
    std::string clientValue;  // the text, file or key name
    bool basic = false;
    bool wait = false;
    bool strict = false;
    std::optional<std::int64_t> timeoutMs;
};

// What was wrong with the arguments, as a message of the table.
struct CommandLineProblem {
    MessageId id = MessageId::Count;  // Count: nothing wrong
    std::vector<MessageArg> args;

    bool Found() const { return id != MessageId::Count; }
    std::string Text(Language language) const;
};

struct CommandLineResult {
    CommandLine options;
    CommandLineProblem problem;
    // Empty when the arguments were understood; else the problem in English.
    std::string error;
};

// The arguments after the program name.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

// The usage text in a language, ending in a newline.
const char* CommandLineUsage(Language language);

}  // namespace ombrix
