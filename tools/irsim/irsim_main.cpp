// ombrix-irsim: a virtual infrared transmitter on a pseudo-terminal.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "base/version.h"
#include "irdevice/key_patterns.h"
#include "tools/irsim/irsim_options.h"
#include "tools/irsim/json_lines.h"
#include "tools/irsim/virtual_transmitter.h"

namespace {

// The one thing the signal handler touches; the main loop reads it between polls.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

void InstallSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the poll wakes up
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

// Exit status: 0 for a normal end, 1 when the log, the device or a link cannot be made, 2 for a
// bad command line or an entry that already exists, 3 when the session ran but saw violations.
int main(int argc, char** argv) {
    using namespace ombrix::irsim;
    CommandOptions options;
    std::string error;
    if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::fprintf(stderr, "ombrix-irsim: %s\nTry 'ombrix-irsim --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("ombrix-irsim %s\n", ombrix::OmbrixVersionText().c_str());
        return 0;
    }
    std::FILE* log = nullptr;
    if (!options.logPath.empty()) {
        // Mode "w" empties an earlier log. This comes before the simulator is set up, so returning
        // at once leaves nothing to undo.
        log = std::fopen(options.logPath.c_str(), "w");
        if (!log) {
            std::perror(("ombrix-irsim: cannot write " + options.logPath).c_str());
            return 1;
        }
    }
    options.sim.recordHistory = false;  // a long session must not grow without bound
    VirtualTransmitter sim(options.sim);
    auto writeLog = [log](const std::string& line) {
        if (!log) return;
        std::fprintf(log, "%s\n", line.c_str());
        // Flushed line by line, so that a reader following the file sees each entry as it happens.
        // The same goes for the key lines on stdout below.
        std::fflush(log);
    };
    sim.onEvent = [&](const SimEvent& e) {
        std::printf("%s\n", SimKeyLine(e.event).c_str());
        std::fflush(stdout);
        writeLog(EventJson(e));
    };
    sim.onStep = [&](const SimNote& n) {
        std::fprintf(stderr, "ombrix-irsim: %s\n", n.text.c_str());
        writeLog(StepJson(n));
    };
    sim.onViolation = [&](const SimNote& n) {
        std::fprintf(stderr, "ombrix-irsim: violation: %s\n", n.text.c_str());
        writeLog(ViolationJson(n));
    };

    // Must come before the links are made: from here on a signal only sets g_stop, so the program
    // still gets to RemoveLinks. With the default action, SIGINT would end it at once and leave
    // the links behind.
    InstallSignals();
    int status = 0;
    if (!sim.Open(&error)) {
        std::fprintf(stderr, "ombrix-irsim: %s\n", error.c_str());
        status = 1;
    }
    // An entry that is already there belongs to someone else: status 2.
    bool existed = false;
    if (status == 0 && options.port != 0 &&
        !sim.CreatePortEntry(options.port, &error, options.replace, &existed)) {
        std::fprintf(stderr, "ombrix-irsim: %s\n", error.c_str());
        status = existed ? 2 : 1;
    }
    // After the first failure status is no longer 0, so the remaining links are skipped and error
    // keeps the message that was printed.
    for (const std::string& link : options.links) {
        if (status == 0 && !sim.CreateLink(link, &error, options.replace, &existed)) {
            std::fprintf(stderr, "ombrix-irsim: %s\n", error.c_str());
            status = existed ? 2 : 1;
        }
    }
    if (status == 0) {
        std::fprintf(stderr, "ombrix-irsim: %s (model %s, version %s) on %s\n",
                     (std::string(sim.Profile().kind) + " device").c_str(), sim.Model().c_str(),
                     sim.Version().c_str(), sim.DevicePath().c_str());
        if (options.port != 0) std::fprintf(stderr, "ombrix-irsim: reachable as COM%d\n", options.port);
        for (const std::string& link : options.links)
            std::fprintf(stderr, "ombrix-irsim: linked at %s\n", link.c_str());
        while (!g_stop) sim.Poll(100000);
        const long long violations = static_cast<long long>(sim.ViolationCount());
        std::fprintf(stderr, "ombrix-irsim: stopped after %lld frames; %lld protocol violations\n",
                     static_cast<long long>(sim.FrameCount()), violations);
        // Status is still 0 in this branch, so a setup failure is never overwritten by 3.
        if (violations > 0) status = 3;
    }
    // Also reached after a failed setup: if the second link is refused, the port entry and the
    // first link are cleaned up here.
    sim.RemoveLinks();
    if (log) std::fclose(log);
    return status;
}
