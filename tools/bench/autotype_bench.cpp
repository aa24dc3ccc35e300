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

// Ticks one text needs at best: one per character or escape, the line feed
// after a carriage return riding with it, plus the line waits.
double BoundSeconds(const std::string& text, std::uint64_t lineWaitMs, std::size_t* typed) {
    std::size_t ticks = 0;
    std::size_t returns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') continue;
        ++ticks;
        if (text[i] == '\r') ++returns;
    }
    *typed = ticks;
    // The first character waits one tick after the start, the last one none.
    return (static_cast<double>(ticks) * KeyboardController::kAutoTypeTickMs +
            static_cast<double>(returns) * static_cast<double>(lineWaitMs)) /
           1000.0;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

void PrintGaps(const char* what, const std::vector<double>& gapsMs, double pacingMs) {
    if (gapsMs.empty()) return;
    std::fprintf(g_report, "  %-28s n=%-5zu min %6.2f  median %6.2f  p99 %6.2f  max %6.2f ms  (pacing %.0f ms)\n", what,
                gapsMs.size(), Percentile(gapsMs, 0), Percentile(gapsMs, 0.5), Percentile(gapsMs, 0.99),
                Percentile(gapsMs, 1), pacingMs);
}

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
    KeyboardController controller;
    if (!controller.Connect(kPort)) {
        std::fprintf(stderr, "autotype-bench: cannot open COM%d\n", kPort);
        sim.Stop();
        return false;
    }
    const ClockTicks connectStart = ClockNow();
    while (controller.GetLinkState() != Ready && ElapsedMilliseconds(connectStart, ClockNow()) < 10000) {
        controller.Step();
        ClockDelay(1);
    }
    if (controller.GetLinkState() != Ready) {
        std::fprintf(stderr, "autotype-bench: the link did not become ready\n");
        sim.Stop();
        return false;
    }
    const std::size_t eventsBefore = sim.Events().size();
    controller.StartAutoTypeText({work.text.begin(), work.text.end()}, work.lineWaitMs);
    while (controller.IsAutoTyping()) {
        controller.Step();
        ClockDelay(1);
    }
    for (int i = 0; i < 100; ++i) {  // the last stroke drains
        controller.Step();
        ClockDelay(1);
    }
    sim.Stop();

    const std::vector<irsim::SimEvent> all = sim.Events();
    const std::vector<irsim::SimEvent> events(all.begin() + static_cast<std::ptrdiff_t>(eventsBefore), all.end());
    std::size_t typed = 0;
    const double boundSeconds = BoundSeconds(work.text, work.lineWaitMs, &typed);
    if (events.size() < 2) {
        std::fprintf(g_report, "%s/%s: only %zu key events arrived\n", sampler ? "sampler" : "packed", work.name, events.size());
        return false;
    }
    // Characters are counted from the first key event to the last, so the
    // span covers typed - 1 ticks (and every line wait but one at most).
    const double span = events.back().t - events.front().t;
    const double boundSpan = boundSeconds - KeyboardController::kAutoTypeTickMs / 1000.0;
    const double cps = static_cast<double>(typed - 1) / span;
    const double boundCps = static_cast<double>(typed - 1) / boundSpan;

    std::vector<double> allGaps, withinStroke, betweenStrokes;
    int depth = 0;  // keys down within the current stroke
    for (std::size_t i = 1; i < events.size(); ++i) {
        const double gap = (events[i].t - events[i - 1].t) * 1000.0;
        allGaps.push_back(gap);
        depth += events[i - 1].event.pressed ? 1 : -1;
        (depth == 0 ? betweenStrokes : withinStroke).push_back(gap);
    }
    std::fprintf(g_report, "%s device, %s: %zu characters, %zu key events\n", sampler ? "sampling" : "packed-code", work.name,
                typed, events.size());
    std::fprintf(g_report, "  rate %.2f characters/s, bound %.2f (%.1f %%)\n", cps, boundCps, 100.0 * cps / boundCps);
    PrintGaps("all gaps", allGaps, 10);
    PrintGaps("gaps within a stroke", withinStroke, KeyEventQueue::kEventIntervalMs);
    PrintGaps("gaps between strokes", betweenStrokes, 0);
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
    std::fprintf(g_report, "Bound: one character per %lld ms tick (%.0f characters/s), plus the line waits.\n",
                 static_cast<long long>(KeyboardController::kAutoTypeTickMs),
                 1000.0 / static_cast<double>(KeyboardController::kAutoTypeTickMs));
    std::fflush(g_report);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ok ? 0 : 1;
}
