// ombrix-autotype-bench: auto-types texts through the real link to the virtual
// transmitter on a pseudo-terminal, in real time, and reports the typing rate
// and the gaps between key events as the transmitter timed them.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clock.h"
#include "keyboard/keyboard_controller.h"
#include "tools/irsim/virtual_transmitter.h"

namespace {

using namespace ombrix;

constexpr std::int32_t kPort = 31;

// The report; stdout itself carries the controller's and the link's diagnostics.
std::FILE* g_report = stderr;

struct Workload {
    const char* name;
    std::string text;
    std::uint64_t lineWaitMs;
};

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

std::string BasicListing() {
    std::string listing;
    for (int line = 10; line <= 200; line += 10) {
        listing += std::to_string(line) + " PRINT \"LINE\";" + std::to_string(line) + "\r\n";
    }
    return listing;
}

// The shortest possible time from the first typed character's stroke to the
// last one's: a tick per character or escape (a line feed after a carriage
// return rides with it), plus the line wait after every carriage return
// but a final one. Counts the typed characters too.
double BoundSpanSeconds(const std::string& text, std::uint64_t lineWaitMs, std::size_t* typed) {
    std::vector<bool> endsLine;  // per typed character
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') continue;
        endsLine.push_back(text[i] == '\r');
    }
    *typed = endsLine.size();
    double ms = 0;
    for (std::size_t i = 1; i < endsLine.size(); ++i) {
        ms += static_cast<double>(KeyboardController::kAutoTypeTickMs);
        if (endsLine[i - 1]) ms += static_cast<double>(lineWaitMs);
    }
    return ms / 1000.0;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index =
        std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

void PrintGaps(const char* what, const std::vector<double>& gapsMs, const char* pacing) {
    if (gapsMs.empty()) return;
    std::fprintf(g_report, "  %-28s n=%-5zu min %6.2f  median %6.2f  p99 %6.2f  max %6.2f ms  (%s)\n", what,
                 gapsMs.size(), Percentile(gapsMs, 0), Percentile(gapsMs, 0.5), Percentile(gapsMs, 0.99),
                 Percentile(gapsMs, 1), pacing);
}

// The controller with its queue in view, to time hand-overs on the host.
class BenchController : public KeyboardController {
public:
    // One main-loop turn; records the time of a hand-over to the link.
    void Turn(std::vector<ClockTicks>* handOvers) {
        const ClockTicks before = Queue().LastSendTime();
        Step();
        const ClockTicks after = Queue().LastSendTime();
        if (after != before && handOvers) handOvers->push_back(after);
        ClockDelay(1);
    }
};

bool RunWorkload(bool sampler, const Workload& work) {
    irsim::SimOptions options;
    options.sampler = sampler;
    irsim::VirtualTransmitter sim(options);
    std::string error;
    if (!sim.Open(&error) || !sim.CreatePortEntry(kPort, &error)) {
        std::fprintf(stderr, "autotype-bench: %s\n", error.c_str());
        return false;
    }
    sim.Start();
    BenchController controller;
    std::vector<ClockTicks> handOvers;
    if (!controller.Connect(kPort)) {
        std::fprintf(stderr, "autotype-bench: cannot open COM%d\n", kPort);
        sim.Stop();
        return false;
    }
    const ClockTicks connectStart = ClockNow();
    while (controller.GetLinkState() != Ready && ElapsedMilliseconds(connectStart, ClockNow()) < 10000) {
        controller.Turn(nullptr);
    }
    if (controller.GetLinkState() != Ready) {
        std::fprintf(stderr, "autotype-bench: the link did not become ready\n");
        sim.Stop();
        return false;
    }
    const std::size_t eventsBefore = sim.Events().size();
    controller.StartAutoTypeText({work.text.begin(), work.text.end()}, work.lineWaitMs);
    const ClockTicks typingStart = ClockNow();
    const std::int64_t estimateMs = controller.GetAutoTypeProgress().msLeft;
    while (controller.IsAutoTyping()) controller.Turn(&handOvers);
    const std::int64_t tookMs = ElapsedMilliseconds(typingStart, ClockNow());
    for (int i = 0; i < 100; ++i) controller.Turn(&handOvers);  // the last stroke drains
    sim.Stop();

    const std::vector<irsim::SimEvent> all = sim.Events();
    const std::vector<irsim::SimEvent> events(all.begin() + static_cast<std::ptrdiff_t>(eventsBefore),
                                              all.end());
    std::size_t typed = 0;
    const double boundSpan = BoundSpanSeconds(work.text, work.lineWaitMs, &typed);
    if (events.size() < 2) {
        std::fprintf(g_report, "%s/%s: only %zu key events arrived\n", sampler ? "sampler" : "packed",
                     work.name, events.size());
        return false;
    }
    // From the first key event to the last: typed - 1 character periods.
    const double span = events.back().t - events.front().t;
    const double cps = static_cast<double>(typed - 1) / span;
    const double boundCps = static_cast<double>(typed - 1) / boundSpan;

    // Gaps as the transmitter saw them, and the hand-overs on the host clock
    // (one per event, in the same order).
    const bool paired = handOvers.size() == events.size();
    std::vector<double> allGaps, withinStroke, betweenStrokes, hostAll, hostWithin, hostBetween;
    int depth = 0;  // keys down within the current stroke
    for (std::size_t i = 1; i < events.size(); ++i) {
        const double gap = (events[i].t - events[i - 1].t) * 1000.0;
        depth += events[i - 1].event.pressed ? 1 : -1;
        allGaps.push_back(gap);
        (depth == 0 ? betweenStrokes : withinStroke).push_back(gap);
        if (!paired) continue;
        const double hostGap = static_cast<double>(handOvers[i] - handOvers[i - 1]) / kTicksPerMillisecond;
        hostAll.push_back(hostGap);
        (depth == 0 ? hostBetween : hostWithin).push_back(hostGap);
    }
    std::fprintf(g_report, "%s device, %s: %zu characters, %zu key events\n",
                 sampler ? "sampling" : "packed-code", work.name, typed, events.size());
    std::fprintf(g_report, "  rate %.2f characters/s, bound %.2f (%.1f %%)\n", cps, boundCps,
                 100.0 * cps / boundCps);
    std::fprintf(g_report, "  time left shown at the start %.2f s, typing took %.2f s (%+.1f %%)\n",
                 static_cast<double>(estimateMs) / 1000.0, static_cast<double>(tookMs) / 1000.0,
                 estimateMs > 0
                     ? 100.0 * static_cast<double>(tookMs - estimateMs) / static_cast<double>(estimateMs)
                     : 0.0);
    std::fprintf(g_report, "  gaps between key events, as the transmitter timed them:\n");
    PrintGaps("all gaps", allGaps, "no less than 10 ms");
    PrintGaps("gaps within a stroke", withinStroke, "pacing 10 ms");
    PrintGaps("gaps between strokes", betweenStrokes, "rest of the 50 ms tick, or the line wait");
    if (paired) {
        PrintGaps("host hand-overs, all", hostAll, "no less than 10 ms");
        PrintGaps("host hand-overs, in a stroke", hostWithin, "pacing 10 ms");
        PrintGaps("host hand-overs, between", hostBetween, "rest of the tick, or the line wait");
    } else {
        std::fprintf(g_report, "  %zu hand-overs for %zu events: host gaps not paired\n", handOvers.size(),
                     events.size());
    }
    std::fprintf(g_report, "  violations reported by the transmitter: %zu\n", sim.Violations().size());
    return true;
}

}  // namespace

int main() {
    // A ports folder of its own, so no real device is touched.
    char dir[] = "/tmp/ombrix_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("autotype-bench: mkdtemp");
        return 1;
    }
    setenv("XDG_CONFIG_HOME", dir, 1);
    g_report = fdopen(dup(STDOUT_FILENO), "w");
    if (!g_report || !std::freopen("/dev/null", "w", stdout)) {
        std::perror("autotype-bench: stdout");
        return 1;
    }
    const Workload workloads[] = {
        {"lowercase text", Repeat("the quick brown fox jumps over the lazy dog ", 4), 0},
        {"uppercase text", Repeat("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG ", 4), 0},
        {"BASIC listing (500 ms line wait)", BasicListing(), KeyboardController::kBasicLineWaitMs},
    };
    bool ok = true;
    for (bool sampler : {false, true}) {
        for (const Workload& work : workloads) ok = RunWorkload(sampler, work) && ok;
    }
    std::fprintf(g_report,
                 "Bound: one character per %lld ms tick (%.0f characters/s), plus the line waits.\n",
                 static_cast<long long>(KeyboardController::kAutoTypeTickMs),
                 1000.0 / static_cast<double>(KeyboardController::kAutoTypeTickMs));
    std::fflush(g_report);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ok ? 0 : 1;
}
