// The ports while the program runs: the PORT row follows the list, and a
// program without a working link connects to a port that appears.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/port_search.h"
#include "base/user_message.h"

namespace ombrix {

// One rule: a port whose device went away and came back, or that appeared
// while the link was busy with another port, is tried once no link works.
// A port whose device hung up or failed counts as gone from then on, so that
// it is new again when a look finds it (it may be back before the next one).
void Application::WatchPorts() {
    const LinkState state = GetLinkState();
    if (IsLinkPortOpen()) {
        untriedPorts.erase(std::remove(untriedPorts.begin(), untriedPorts.end(), currentPort),
                           untriedPorts.end());
    } else if (state == DeviceIoError && LinkPortFailed()) {
        knownPorts.erase(std::remove(knownPorts.begin(), knownPorts.end(), currentPort), knownPorts.end());
    }
    const ClockTicks now = ClockNow();
    if (exitWaitRunning || ElapsedMilliseconds(lastPortScan, now) < kPortScanMs) return;
    lastPortScan = now;

    std::vector<std::int32_t> found =
        services.findPortsQuietly ? services.findPortsQuietly(knownPorts) : ports;
    if (onlyPort)
        found.erase(
            std::remove_if(found.begin(), found.end(), [&](std::int32_t p) { return p != *onlyPort; }),
            found.end());
    const PortScan scan = ComparePorts(knownPorts, found, IsLinkPortOpen() ? currentPort : -1);
    knownPorts = scan.ports;
    untriedPorts.insert(untriedPorts.end(), scan.appeared.begin(), scan.appeared.end());
    // A port gone again before it was tried waits for its next return.
    untriedPorts.erase(std::remove_if(untriedPorts.begin(), untriedPorts.end(),
                                      [&](std::int32_t p) {
                                          return std::find(found.begin(), found.end(), p) == found.end();
                                      }),
                       untriedPorts.end());
    std::sort(untriedPorts.begin(), untriedPorts.end());
    untriedPorts.erase(std::unique(untriedPorts.begin(), untriedPorts.end()), untriedPorts.end());
    if (!onlyPort && scan.ports != ports) {
        ports = scan.ports;
        BuildPanel();  // the rows below the PORT row move with it
    }
    // Ports that were there already and failed get no bytes again.
    const bool working = state != DeviceIoError && state != Disconnected && state != Closed;
    if (working || untriedPorts.empty()) return;
    const std::int32_t port = untriedPorts.back();
    untriedPorts.pop_back();
    std::printf("COM%d appeared; connecting.\n", static_cast<int>(port));
    TellUser("COM" + std::to_string(port) + " appeared; connecting.");
    autoPortSearch = false;
    Connect(port);
    currentPort = port;
}

}  // namespace ombrix
