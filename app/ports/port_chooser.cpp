#include "app/ports/port_chooser.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/ports/port_search.h"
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
        link_.MarkDeviceNotFound();
    } else {
        link_.Connect(current_, ownDevice_ ? ownDevice_() : nullptr);
    }
    knownPorts_ = ports_;
    // A port named on the command line that did not open counts as absent.
    if (onlyPort_ && !link_.IsLinkPortOpen()) knownPorts_.clear();
    nextScan_ = WhenAtLeast(ClockNow(), kScanMs);
    untriedPorts_.clear();
    identities_.clear();
    retry_.Stop();
    walk_.clear();
    failureSeen_ = false;
}

// The walk-down after the remembered port failed: the top port, then down.
// A port whose device hung up counts as gone, as after any link (NoteLinkEnd):
// back by the first look, it is new then and tried once no link works.
void PortChooser::TryNextPort() {
    NoteUnanswered();
    if (link_.LinkPortFailed())
        knownPorts_.erase(std::remove(knownPorts_.begin(), knownPorts_.end(), current_), knownPorts_.end());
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
    retry_.Stop();
    walk_.clear();
    ConnectTo(ports_[index]);
}

void PortChooser::ConnectTo(std::int32_t port) {
    link_.Connect(port, ownDevice_ ? ownDevice_() : nullptr);
    current_ = port;
    failureSeen_ = false;
}

bool PortChooser::AnyPortAnswered() const {
    return !answered_.empty();
}

// A link that ended is looked at once, as it ends. A port whose device hung up
// counts as gone from then on, so that it is new again when a look finds it
// (it may be back before the next one). A port whose transmitter answered
// before and then timed out is tried again at the retry's pace.
void PortChooser::NoteUnanswered() {
    const auto has = [](const std::vector<std::int32_t>& ports, std::int32_t port) {
        return std::find(ports.begin(), ports.end(), port) != ports.end();
    };
    if (current_ >= 0 && !has(answered_, current_) && !has(unanswered_, current_))
        unanswered_.push_back(current_);
}

void PortChooser::NoteLinkEnd(ClockTicks now) {
    failureSeen_ = true;
    NoteUnanswered();
    if (link_.LinkPortFailed()) {
        knownPorts_.erase(std::remove(knownPorts_.begin(), knownPorts_.end(), current_), knownPorts_.end());
    } else if (walkFrom_ < 0 && link_.GetLinkCondition() != DeviceNotFound &&
               std::find(answered_.begin(), answered_.end(), current_) != answered_.end()) {
        // A port tried in a walk leaves the hung one's retry alone.
        if (retry_.TimedOut(current_, now)) StartWalk();
        return;
    }
    if (!walk_.empty()) return;
    EndWalk();
}

// The walk is over without a transmitter: the hung one's retries go on.
void PortChooser::EndWalk() {
    if (walkFrom_ >= 0) Report(MessageId::PortDoesNotAnswer, {{"port", std::to_string(walkFrom_)}});
    walkFrom_ = -1;
}

// The other ports there are, top down as the search goes, but those whose
// device never answered; the hung port keeps its retry meanwhile.
void PortChooser::StartWalk() {
    walk_.clear();
    for (auto p = knownPorts_.rbegin(); p != knownPorts_.rend(); ++p) {
        if (*p != current_ && std::find(unanswered_.begin(), unanswered_.end(), *p) == unanswered_.end())
            walk_.push_back(*p);
    }
    if (onlyPort_ || walk_.empty()) {
        walk_.clear();
        Report(MessageId::PortDoesNotAnswer, {{"port", std::to_string(current_)}});
        return;
    }
    walkFrom_ = current_;
    Report(MessageId::PortHungTryingAnother,
           {{"port", std::to_string(current_)}, {"other", std::to_string(walk_.front())}});
}

// One rule: a port whose device went away and came back (seen gone, or seen
// as another device under the same name), or that appeared while the link
// was busy with another port, is tried at a look once no link works;
// failing that, the transmitter that timed out is tried again when due.
void PortChooser::Look(bool mayScan, const std::function<void()>& portsChanged) {
    const LinkState state = link_.GetLinkState();
    const ClockTicks now = ClockNow();
    if (link_.IsLinkPortOpen()) {
        untriedPorts_.erase(std::remove(untriedPorts_.begin(), untriedPorts_.end(), current_),
                            untriedPorts_.end());
        if (state == Ready) {
            if (std::find(answered_.begin(), answered_.end(), current_) == answered_.end())
                answered_.push_back(current_);
            retry_.Stop();
            walk_.clear();
            walkFrom_ = -1;
        }
    } else if (state == DeviceIoError && current_ >= 0 && !failureSeen_) {
        NoteLinkEnd(now);
        // After a hang, the other ports in turn.
        while (!walk_.empty()) {
            const std::int32_t port = walk_.front();
            walk_.erase(walk_.begin());
            if (std::find(knownPorts_.begin(), knownPorts_.end(), port) == knownPorts_.end()) continue;
            searching_ = false;
            ConnectTo(port);
            return;
        }
        if (walkFrom_ >= 0 && walk_.empty() && !link_.IsLinkPortOpen()) EndWalk();
    }
    if (!mayScan) return;
    const bool working = state != DeviceIoError && state != Disconnected && state != Closed;
    if (now >= nextScan_) {
        nextScan_ = WhenAtLeast(now, kScanMs);
        ScanPorts(portsChanged);
        // Other ports that were there already and failed get no bytes again.
        if (!working && !untriedPorts_.empty()) {
            const std::int32_t port = untriedPorts_.back();
            untriedPorts_.pop_back();
            Report(MessageId::PortAppeared, {{"port", std::to_string(port)}});
            searching_ = false;
            walk_.clear();
            walkFrom_ = -1;
            ConnectTo(port);
            return;
        }
    }
    const std::int32_t again = retry_.Due(now);
    if (working || again < 0 || std::find(knownPorts_.begin(), knownPorts_.end(), again) == knownPorts_.end())
        return;
    searching_ = false;
    ConnectTo(again);
}

void PortChooser::ScanPorts(const std::function<void()>& portsChanged) {
    std::vector<std::string> identities;
    // One port named: no other is opened, not even to look.
    std::vector<std::int32_t> found =
        services_.findPortsQuietly
            ? services_.findPortsQuietly(knownPorts_, &identities, onlyPort_.value_or(0))
            : ports_;
    const PortScan scan =
        ComparePorts(knownPorts_, found, link_.IsLinkPortOpen() ? current_ : -1, identities_, identities);
    knownPorts_ = scan.ports;
    identities_ = std::move(identities);
    untriedPorts_.insert(untriedPorts_.end(), scan.appeared.begin(), scan.appeared.end());
    // A device that appeared is another than the one that did not answer.
    for (std::int32_t p : scan.appeared) std::erase(unanswered_, p);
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
}

}  // namespace ombrix
