// The ports while the program runs: the PORT row follows the list, and a
// program without a working link connects to a port that appears.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/port_search.h"
#include "base/user_message.h"

namespace ombrix {

void Application::WatchPorts() {
    const LinkState state = GetLinkState();
    // A device that worked and whose port then hung up may come back under
    // the same name before the next look: it counts as new then.
    if (state == Ready) readyPort = currentPort;
    if (state == DeviceIoError && readyPort == currentPort && LinkPortFailed()) {
        knownPorts.erase(std::remove(knownPorts.begin(), knownPorts.end(), currentPort), knownPorts.end());
        readyPort = -1;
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
    if (!onlyPort && scan.ports != ports) {
        ports = scan.ports;
        BuildPanel();  // the rows below the PORT row move with it
    }
    // Ports that were there already and failed get no bytes again.
    const bool working = state != DeviceIoError && state != Disconnected && state != Closed;
    if (working || scan.appeared.empty()) return;
    const std::int32_t port = scan.appeared.back();
    std::printf("COM%d appeared; connecting.\n", static_cast<int>(port));
    TellUser("COM" + std::to_string(port) + " appeared; connecting.");
    autoPortSearch = false;
    Connect(port);
    currentPort = port;
}

}  // namespace ombrix
