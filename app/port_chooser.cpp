#include "app/port_chooser.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/port_search.h"
#include "base/user_message.h"

namespace ombrix {

void PortChooser::FindAndConnect(std::optional<std::int32_t> remembered) {
    searching_ = !onlyPort_.has_value();
    if (onlyPort_) {
        ports_ = {*onlyPort_};
    } else {
        ports_ = services_.enumeratePorts ? services_.enumeratePorts() : std::vector<std::int32_t>{};
    }
    current_ = ports_.empty() ? -1 : ports_.back();
    triedFirst_.reset();
    searchFromTop_ = false;
    if (!onlyPort_ && remembered && *remembered != current_ &&
        std::find(ports_.begin(), ports_.end(), *remembered) != ports_.end()) {
        current_ = *remembered;
        triedFirst_ = remembered;
        searchFromTop_ = true;
    }
    if (ports_.empty()) {
        controller_.MarkDeviceNotFound();
    } else {
        controller_.Connect(current_);
    }
    knownPorts_ = ports_;
    // A port named on the command line that did not open counts as absent.
    if (onlyPort_ && !controller_.IsLinkPortOpen()) knownPorts_.clear();
    lastScan_ = ClockNow();
    untriedPorts_.clear();
}

// The walk-down after the remembered port failed: the top port, then down.
void PortChooser::TryNextPort() {
    std::int32_t next = NextLowerPort(ports_, current_);
    if (searchFromTop_) {
        searchFromTop_ = false;
        next = ports_.empty() ? -1 : ports_.back();
    }
    if (triedFirst_ && next == *triedFirst_) next = NextLowerPort(ports_, next);
    if (next < 0) {
        searching_ = false;
    } else {
        ConnectTo(next);
    }
}

void PortChooser::Choose(std::size_t index) {
    searching_ = false;
    ConnectTo(ports_[index]);
}

void PortChooser::ConnectTo(std::int32_t port) {
    controller_.Connect(port);
    current_ = port;
}

// One rule: a port whose device went away and came back, or that appeared
// while the link was busy with another port, is tried once no link works.
// A port whose device hung up or failed counts as gone from then on, so that
// it is new again when a look finds it (it may be back before the next one).
void PortChooser::Look(bool mayScan, const std::function<void()>& portsChanged) {
    const LinkState state = controller_.GetLinkState();
    if (controller_.IsLinkPortOpen()) {
        untriedPorts_.erase(std::remove(untriedPorts_.begin(), untriedPorts_.end(), current_),
                            untriedPorts_.end());
    } else if (state == DeviceIoError && controller_.LinkPortFailed()) {
        knownPorts_.erase(std::remove(knownPorts_.begin(), knownPorts_.end(), current_), knownPorts_.end());
    }
    const ClockTicks now = ClockNow();
    if (!mayScan || ElapsedMilliseconds(lastScan_, now) < kScanMs) return;
    lastScan_ = now;

    std::vector<std::int32_t> found =
        services_.findPortsQuietly ? services_.findPortsQuietly(knownPorts_) : ports_;
    if (onlyPort_)
        found.erase(
            std::remove_if(found.begin(), found.end(), [&](std::int32_t p) { return p != *onlyPort_; }),
            found.end());
    const PortScan scan = ComparePorts(knownPorts_, found, controller_.IsLinkPortOpen() ? current_ : -1);
    knownPorts_ = scan.ports;
    untriedPorts_.insert(untriedPorts_.end(), scan.appeared.begin(), scan.appeared.end());
    // A port gone again before it was tried waits for its next return.
    untriedPorts_.erase(std::remove_if(untriedPorts_.begin(), untriedPorts_.end(),
                                       [&](std::int32_t p) {
                                           return std::find(found.begin(), found.end(), p) == found.end();
                                       }),
                        untriedPorts_.end());
    std::sort(untriedPorts_.begin(), untriedPorts_.end());
    untriedPorts_.erase(std::unique(untriedPorts_.begin(), untriedPorts_.end()), untriedPorts_.end());
    if (!onlyPort_ && scan.ports != ports_) {
        ports_ = scan.ports;
        portsChanged();
    }
    // Ports that were there already and failed get no bytes again.
    const bool working = state != DeviceIoError && state != Disconnected && state != Closed;
    if (working || untriedPorts_.empty()) return;
    const std::int32_t port = untriedPorts_.back();
    untriedPorts_.pop_back();
    std::printf("COM%d appeared; connecting.\n", static_cast<int>(port));
    TellUser("COM" + std::to_string(port) + " appeared; connecting.");
    searching_ = false;
    ConnectTo(port);
}

}  // namespace ombrix
