#include "tools/irsim/irsim_options.h"

#include <cstdlib>

namespace ombrix::irsim {
namespace {

constexpr int kMaxGarbage = 64;
// Limits the length of the model and version replies and also the position --split-after may name.
constexpr std::size_t kMaxReplyLength = 16;
constexpr long kMaxReplyDelayMs = 10000;

// Accepts plain decimal digits only, so signs, spaces and an empty text are refused. The value is
// stored before the range check and may be out of range when the result is false, so callers must
// use it only on true.
bool ParseNumber(const std::string& text, long low, long high, long* value) {
    // Nine digits reach at most 999999999, which fits even a 32-bit long, so strtol below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    *value = std::strtol(text.c_str(), nullptr, 10);
    return *value >= low && *value <= high;
}

// Seconds with up to three decimals ("2", "0.5") as milliseconds.
bool ParseSecondsAsMs(const std::string& text, long highSeconds, long* ms) {
    // Without a dot, find gives npos and substr takes the whole text as the seconds.
    const std::size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // A dot needs one to three digits after it: "2." and "0.0005" are refused. So is ".5", because
    // ParseNumber does not take the empty whole part.
    if (dot != std::string::npos && (fraction.empty() || fraction.size() > 3)) return false;
    long seconds = 0;
    if (!ParseNumber(whole, 0, highSeconds, &seconds)) return false;
    long thousandths = 0;
    if (!fraction.empty()) {
        // Padding on the right turns the digits into thousandths: "0.5" becomes "500" and gives
        // 500 ms, "1.25" becomes "250" and gives 1250 ms. Without it, "0.5" would count as 5 ms.
        fraction.resize(3, '0');
        if (!ParseNumber(fraction, 0, 999, &thousandths)) return false;
    }
    *ms = seconds * 1000 + thousandths;
    return true;
}

}  // namespace

const char* UsageText() {
    return "Usage: ombrix-irsim [switches]\n"
           "A virtual infrared transmitter on a pseudo-terminal. Prints one line per key\n"
           "event it decodes (\"press A\", \"release LEFT_SHIFT\"); dialogue steps and\n"
           "protocol violations go to the error stream.\n"
           "\n"
           "Device:\n"
           "  --sampler            a sampling device (default: the packed-code device)\n"
           "  --model TEXT         model reply (default A277, sampler V123)\n"
           "  --version-reply TEXT version reply (default S77, sampler S01)\n"
           "                       The replies decide the device: the packed-code device\n"
           "                       answers exactly A277 and S77, any other pair samples.\n"
           "Where the host finds it:\n"
           "  --port N             entry comN (1..31) of the ports folder\n"
           "                       ($XDG_CONFIG_HOME/ombrix/ports, default ~/.config/ombrix/ports),\n"
           "                       removed again on exit\n"
           "  --link PATH          a symlink at PATH to the device (for example a Wine\n"
           "                       dosdevices/comN entry); may be repeated\n"
           "  --replace            an existing symlink there is replaced, and put back on\n"
           "                       exit; without it an existing entry is refused (status 2)\n"
           "Faults:\n"
           "  --silent-from STAGE  answer nothing from STAGE on: handshake, model, version,\n"
           "                       frames (no \"C\") or close\n"
           "  --split-ok           send \"OK\" in two writes\n"
           "  --split-replies      send every reply in two writes\n"
           "  --garbage N          N noise bytes (0..64) before each reply\n"
           "  --no-c               no \"C\" after frames\n"
           "  --vanish-after N     disappear (hang up the line) after N frames\n"
           "  --mute-after N       answer nothing after N frames (a hung device)\n"
           "  --lose-c N           no \"C\" after frame N alone (a reply lost on the line)\n"
           "  --return-after S     come back S seconds (\"0.5\" too) after vanishing, idle,\n"
           "                       on a new pty that the same links point to\n"
           "  --power-cycle-after S  S seconds after the first reply it withheld (a silent\n"
           "                       stage, --no-c), the device is switched off and on: it\n"
           "                       vanishes, comes back (after --return-after, else at\n"
           "                       once) and answers everything from then on\n"
           "  --split-after N      a split reply's first write holds N bytes (default half)\n"
           "  --reply-delay MS     every reply leaves MS (0..10000) milliseconds after\n"
           "                       its command\n"
           "  --slow-stage STAGE   only the replies of STAGE are late: handshake, model,\n"
           "                       version, frames or close\n"
           "Output:\n"
           "  --log FILE           JSON lines: key events, dialogue steps, violations\n"
           "  --help               this text\n"
           "  --version            the program's version\n"
           "Ends on SIGINT or SIGTERM with a summary line. Every step the host takes out\n"
           "of order or too soon is a violation: logged at once, counted in the summary,\n"
           "and the exit status is then 3.\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandOptions* options, std::string* error) {
    *options = CommandOptions{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        auto value = [&]() -> const std::string& { return args[++i]; };
        if (a == "--help" || a == "-h") {
            options->help = true;
        } else if (a == "--version") {
            options->showVersion = true;
        } else if (a == "--sampler") {
            options->sim.sampler = true;
        } else if (a == "--split-ok") {
            options->sim.splitOk = true;
        } else if (a == "--split-replies") {
            options->sim.splitReplies = true;
        } else if (a == "--replace") {
            options->replace = true;
        } else if (a == "--no-c") {
            options->sim.noCompletion = true;
        } else if (a == "--model" || a == "--version-reply" || a == "--port" || a == "--link" ||
                   a == "--silent-from" || a == "--garbage" || a == "--vanish-after" ||
                   a == "--return-after" || a == "--log" || a == "--reply-delay" || a == "--slow-stage" ||
                   a == "--power-cycle-after" || a == "--split-after" || a == "--mute-after" ||
                   a == "--lose-c") {
            if (!hasValue) {
                *error = a + " needs a value";
                return false;
            }
            const std::string& v = value();
            long n = 0;
            if (a == "--model" || a == "--version-reply") {
                if (v.empty() || v.size() > kMaxReplyLength) {
                    *error = a + " takes 1 to 16 characters";
                    return false;
                }
                (a == "--model" ? options->sim.model : options->sim.version) = v;
            } else if (a == "--port") {
                if (!ParseNumber(v, 1, 31, &n)) {
                    *error = "--port takes a number from 1 to 31, not '" + v + "'";
                    return false;
                }
                options->port = static_cast<std::int32_t>(n);
            } else if (a == "--link") {
                if (v.empty()) {
                    *error = "--link needs a path";
                    return false;
                }
                options->links.push_back(v);
            } else if (a == "--silent-from") {
                if (!StageFromName(v, &options->sim.silentFrom) || options->sim.silentFrom == Stage::None) {
                    *error =
                        "--silent-from takes handshake, model, version, frames or close, not '" + v + "'";
                    return false;
                }
            } else if (a == "--garbage") {
                if (!ParseNumber(v, 0, kMaxGarbage, &n)) {
                    *error = "--garbage takes a number from 0 to 64, not '" + v + "'";
                    return false;
                }
                options->sim.garbageBytes = static_cast<int>(n);
            } else if (a == "--vanish-after") {
                if (!ParseNumber(v, 1, 1000000, &n)) {
                    *error = "--vanish-after takes a number of frames from 1 on, not '" + v + "'";
                    return false;
                }
                options->sim.vanishAfterFrames = static_cast<int>(n);
            } else if (a == "--return-after") {
                if (!ParseSecondsAsMs(v, 3600, &n)) {
                    *error = "--return-after takes seconds from 0 to 3600, not '" + v + "'";
                    return false;
                }
                options->sim.returnAfterMs = n;
            } else if (a == "--mute-after") {
                if (!ParseNumber(v, 1, 1000000, &n)) {
                    *error = "--mute-after takes a number of frames from 1 on, not '" + v + "'";
                    return false;
                }
                options->sim.muteAfterFrames = static_cast<int>(n);
            } else if (a == "--lose-c") {
                if (!ParseNumber(v, 1, 1000000, &n)) {
                    *error = "--lose-c takes a frame number from 1 on, not '" + v + "'";
                    return false;
                }
                options->sim.completionLostAt = static_cast<int>(n);
            } else if (a == "--power-cycle-after") {
                if (!ParseSecondsAsMs(v, 3600, &n)) {
                    *error = "--power-cycle-after takes seconds from 0 to 3600, not '" + v + "'";
                    return false;
                }
                options->sim.powerCycleAfterMs = n;
            } else if (a == "--split-after") {
                if (!ParseNumber(v, 1, static_cast<long>(kMaxReplyLength), &n)) {
                    *error = "--split-after takes a number of bytes from 1 to 16, not '" + v + "'";
                    return false;
                }
                options->sim.splitAfter = static_cast<std::size_t>(n);
            } else if (a == "--slow-stage") {
                if (!StageFromName(v, &options->sim.slowStage) || options->sim.slowStage == Stage::None) {
                    *error = "--slow-stage takes handshake, model, version, frames or close, not '" + v + "'";
                    return false;
                }
            } else if (a == "--reply-delay") {
                if (!ParseNumber(v, 0, kMaxReplyDelayMs, &n)) {
                    *error = "--reply-delay takes milliseconds from 0 to 10000, not '" + v + "'";
                    return false;
                }
                options->sim.replyDelayMs = n;
            } else {
                if (v.empty()) {
                    *error = "--log needs a file name";
                    return false;
                }
                options->logPath = v;
            }
        } else {
            *error = "unknown switch '" + a + "'";
            return false;
        }
    }
    return true;
}

}  // namespace ombrix::irsim
