// ombrix-pad-bench: a button of SDL's virtual joystick pressed at random
// moments, read by the pad backend in a loop that waits as the program's
// does, and the time from the press to the hand-over of its key's frame to
// the link (the virtual transmitter on a pseudo-terminal), in real time.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/turn_wait.h"
#include "base/clock.h"
#include "keyboard/keyboard_controller.h"
#include "tools/irsim/virtual_transmitter.h"
#include "window/tavn_pad.h"

namespace {

using namespace ombrix;

// The same number names the port entry the transmitter creates and the port the controller
// connects to, so both uses must agree.
constexpr std::int32_t kPort = 31;
constexpr int kPresses = 100;

// Opens the controller's queue to main, which tells a hand-over to the link by a change of the
// last send time.
class BenchController : public KeyboardController {
public:
    ClockTicks LastHandOver() const { return Queue().LastSendTime(); }
};

// Nearest rank on a sorted copy, so the caller's order stays. With 100 values, p = 0.5 gives 0.5 *
// 99 + 0.5 = 50, the 51st smallest. The empty case is tested before size() - 1 could wrap.
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main() {
    // Comes before the virtual joystick is attached, which needs SDL's joystick subsystem running;
    // nothing else in main starts it.
    const TavnPadStart start = TavnPadOpen("");
    if (!start.started) {
        std::fprintf(stderr, "pad-bench: %s\n", start.error.c_str());
        return 1;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    // Sized by the controller enum, so SDL_CONTROLLER_BUTTON_A is a valid button index for the
    // presser.
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Ombrix bench pad";
    // A failed attach gives index -1, which the open turns into null, so one check covers both
    // calls.
    SDL_Joystick* pad = SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc));
    if (pad == nullptr) {
        std::fprintf(stderr, "pad-bench: %s\n", SDL_GetError());
        return 1;
    }
    irsim::VirtualTransmitter sim(irsim::SimOptions{});
    std::string error;
    if (!sim.Open(&error) || !sim.CreatePortEntry(kPort, &error)) {
        std::fprintf(stderr, "pad-bench: %s\n", error.c_str());
        return 1;
    }
    sim.Start();
    BenchController c;
    if (!c.Connect(kPort)) return 1;

    std::atomic<bool> done{false};
    // Written by the presser and read by the main loop; 0 means no press yet.
    std::atomic<ClockTicks> pressedAt{0};
    std::vector<double> latencies;
    // The presser: down at a random moment, up 60 ms later.
    std::thread presser([&] {
        while (c.GetLinkState() != Ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The fixed seed repeats the same pauses in each run. With the 60 ms hold, presses start
        // at least 100 ms apart.
        std::mt19937 random(77);
        std::uniform_int_distribution<int> pause(40, 120);
        for (int i = 0; i < kPresses; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            // Stored before the button goes down, so the loop can't see a press that still carries
            // the previous time.
            pressedAt = ClockNow();
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
        }
        // Leaves time for the last press and release to pass through the loop before it ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        done = true;
    });

    // Equal to the initial pressedAt, so hand-overs before the first press aren't measured.
    ClockTicks seenPress = 0;
    ClockTicks lastHandOver = c.LastHandOver();
    ClockTicks lastPadRead = 0;
    int pollMs = 0;
    while (!done) {
        TavnPadReadout readout;
        TavnPadRead(&readout);
        lastPadRead = ClockNow();
        pollMs = std::max(pollMs, readout.pollMs);
        // Connecting reset the mode.
        if (c.GetLinkState() == Ready && c.GetInputMode() != kModeDirect) c.SetInputMode(kModeDirect);
        for (std::size_t slot = 0; slot < readout.pads.size(); ++slot) c.ProcessPad(slot, readout.pads[slot]);
        c.ProcessHeldKeys();
        c.Step();
        // Loaded once, so the test and the subtraction use the same press. If the press falls
        // after this turn's hand-over, say 1005 against 1000, nothing is recorded and the press
        // stays open for the next one.
        const ClockTicks pressed = pressedAt;
        if (c.LastHandOver() != lastHandOver) {
            lastHandOver = c.LastHandOver();
            // The first hand-over after a press is its key's (the release comes 60 ms later).
            if (pressed != seenPress && lastHandOver >= pressed) {
                latencies.push_back(static_cast<double>(lastHandOver - pressed) / kTicksPerMillisecond);
                // Closes the press, so its release adds no second latency.
                seenPress = pressed;
            }
        }
        ClockTicks deadline = c.NextDeadline();
        // A pollMs of 0 sets no pad deadline; otherwise the earlier of the two ends the wait.
        if (readout.pollMs > 0) deadline = std::min(deadline, WhenAtLeast(lastPadRead, readout.pollMs));
        ClockDelay(TurnWaitMilliseconds(c.IsActive(), ClockNow(), deadline, false));
    }
    presser.join();
    // Then 5 s with the pad connected and untouched: the turns and the CPU they cost.
    const std::clock_t cpuStart = std::clock();
    const ClockTicks idleStart = ClockNow();
    long long idleTurns = 0;
    while (ElapsedMilliseconds(idleStart, ClockNow()) < 5000) {
        TavnPadReadout readout;
        TavnPadRead(&readout);
        lastPadRead = ClockNow();
        for (std::size_t slot = 0; slot < readout.pads.size(); ++slot) c.ProcessPad(slot, readout.pads[slot]);
        c.ProcessHeldKeys();
        c.Step();
        ++idleTurns;
        ClockTicks deadline = c.NextDeadline();
        if (readout.pollMs > 0) deadline = std::min(deadline, WhenAtLeast(lastPadRead, readout.pollMs));
        ClockDelay(TurnWaitMilliseconds(c.IsActive(), ClockNow(), deadline, false));
    }
    // On POSIX clock() counts the whole process, not just this thread: 0.1 s of CPU over the 5 s
    // gives 2 %.
    const double cpuPercent = 100.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / 5.0;
    sim.Stop();
    std::fprintf(stderr, "pad connected and idle: %.0f turns a second, %.2f %% of a core\n",
                 static_cast<double>(idleTurns) / 5.0, cpuPercent);
    std::fprintf(stderr,
                 "pad press to frame hand-over: n=%zu  median %.2f ms  p90 %.2f ms  max %.2f ms "
                 "(a connected pad read every %d ms)\n",
                 latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.9),
                 Percentile(latencies, 1), pollMs);
    TavnPadStop();
    // A press without a measured hand-over leaves fewer than 100 latencies and fails the run.
    return latencies.size() == kPresses ? 0 : 1;
}
