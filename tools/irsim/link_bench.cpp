// Measures how long a connect takes from Connect() to Ready against the
// virtual transmitter, with the real clock and a 1 ms loop turn.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "tools/irsim/virtual_transmitter.h"

namespace {

using ombrix::ClockNow;
using ombrix::ClockTicks;

// A tick is 100 ns, so ten million of them make a second.
double Seconds(ClockTicks ticks) {
    return static_cast<double>(ticks) / 1e7;
}

struct Run {
    double open = 0;   // Connect() itself (port open with its modem-line pulses)
    double ready = 0;  // Connect() start to Ready
    bool ok = false;
};

// Each run gets a fresh simulator and link. The simulator answers on its own thread while this one
// steps the link. The link is declared after the simulator and so is destroyed before it, while
// the device still exists.
Run ConnectOnce(bool sampler) {
    ombrix::irsim::SimOptions options;
    options.sampler = sampler;
    // Without history the simulator does not spend the measured time storing notes.
    options.recordHistory = false;
    ombrix::irsim::VirtualTransmitter sim(options);
    std::string error;
    if (!sim.Open(&error) || !sim.CreatePortEntry(31, &error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return {};
    }
    sim.Start();
    ombrix::InfraredLink link;
    Run run;
    const ClockTicks start = ClockNow();
    // On this early return the simulator's destructor stops the thread and removes the port entry;
    // ok stays false.
    if (!link.Connect(31)) return run;
    run.open = Seconds(ClockNow() - start);
    // Ten seconds in ticks; a link that reaches neither state by then ends the run as not ok.
    const ClockTicks limit = start + 10LL * 10000000;
    while (link.GetState() != ombrix::Ready && link.GetState() != ombrix::DeviceIoError &&
           ClockNow() < limit) {
        link.Step();
        ombrix::ClockDelay(1);
    }
    run.ready = Seconds(ClockNow() - start);
    run.ok = link.GetState() == ombrix::Ready;
    sim.Stop();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is no number reads as 0 and is raised to one run, so the figures below have at
    // least one entry to index.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char folder[] = "/tmp/ombrix-bench.XXXXXX";
    if (!mkdtemp(folder)) return 1;
    // The ports folder is looked up under this variable, so the com31 entry lands in the temporary
    // folder and not among the user's own ports. It must be set before the first run.
    setenv("XDG_CONFIG_HOME", folder, 1);

    // The link's console lines would drown the figures.
    std::fflush(stdout);
    // Keeps a second descriptor for the real standard output, to switch back to after each batch.
    const int console = dup(1);
    const int devnull = open("/dev/null", O_WRONLY);
    std::vector<std::pair<const char*, std::vector<Run>>> results;
    for (bool sampler : {false, true}) {
        std::vector<Run> list;
        dup2(devnull, 1);
        for (int i = 0; i < runs; ++i) list.push_back(ConnectOnce(sampler));
        // Text still in the stdio buffer must leave while descriptor 1 is /dev/null; after the
        // switch back it would appear on the console.
        std::fflush(stdout);
        dup2(console, 1);
        results.push_back({sampler ? "sampling device" : "packed-code device", list});
    }
    close(devnull);

    int status = 0;
    for (auto& [name, list] : results) {
        std::vector<double> ready;
        double open = 0;
        for (const Run& r : list) {
            // A failed run stays in the figures, and the exit status tells of it.
            if (!r.ok) status = 1;
            ready.push_back(r.ready);
            open += r.open;
        }
        std::sort(ready.begin(), ready.end());
        // With 5 runs the median is entry 2 of the sorted list; with 4 it is also entry 2, the
        // upper of the middle pair. The port time is an average.
        std::printf(
            "%-19s connect to Ready over %d runs: min %.3f s, median %.3f s, max %.3f s "
            "(of which opening the port %.3f s)\n",
            name, runs, ready.front(), ready[ready.size() / 2], ready.back(), open / runs);
    }
    std::string cleanup = std::string(folder) + "/ombrix/ports";
    // rmdir removes empty folders only, so the order is innermost first. The com31 link went with
    // each simulator's destructor.
    rmdir(cleanup.c_str());
    rmdir((std::string(folder) + "/ombrix").c_str());
    rmdir(folder);
    return status;
}
