#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_services.h"
#include "app/ports/port_link.h"
#include "app/ports/port_retry.h"
#include "base/clock.h"

namespace ombrix {

// Which port the keyboard's link uses: the ports found at start-up (or the
// one port named), the search down from the top after a device fails, a port
// chosen on the panel, and the look at the ports while the program runs.
class PortChooser {
public:
    // How often the ports are looked at again (enumeration only).
    static constexpr std::int64_t kScanMs = 1000;

    PortChooser(PortLink& link, const AppServices& services) : link_(link), services_(services) {}
    PortChooser(const PortChooser&) = delete;
    PortChooser& operator=(const PortChooser&) = delete;

    // One port only, with no search and no port listing; with `own`, the
    // device the process serves itself there in place of the system's.
    void UseOnly(std::int32_t port, std::function<std::unique_ptr<SerialDevice>()> own = {}) {
        onlyPort_ = port;
        ownDevice_ = std::move(own);
    }

    // The ports and the first connection: to `remembered` when it is listed
    // and not the top port (the search then starts at the top and passes
    // over it), else to the top port.
    void FindAndConnect(std::optional<std::int32_t> remembered);
    // The search: after its device failed, the next port is connected to;
    // none left ends the search.
    bool IsSearching() const { return searching_; }
    void TryNextPort();
    void EndSearch() { searching_ = false; }
    // A port chosen on the panel, by its place in Ports().
    void Choose(std::size_t index);
    // The look: the ports found again every kScanMs while `mayScan`;
    // `portsChanged` runs when the list changed. Without a working link a
    // port that appeared (or came back) is connected to, else a transmitter
    // that timed out is tried again when its retry is due.
    void Look(bool mayScan, const std::function<void()>& portsChanged);
    // The next look, or the next retry when that comes first.
    ClockTicks NextLook() const { return std::min(nextScan_, retry_.NextTry()); }

    const std::vector<std::int32_t>& Ports() const { return ports_; }
    // Whether a link on any port has reached Ready in this run.
    bool AnyPortAnswered() const;
    // The port connected to last; -1 when none.
    std::int32_t Current() const { return current_; }

private:
    friend struct ApplicationTestAccess;

    void ConnectTo(std::int32_t port);
    void NoteLinkEnd(ClockTicks now);
    void StartWalk();
    void NoteUnanswered();  // the link on current_ ended without ever reaching Ready
    void EndWalk();
    void ScanPorts(const std::function<void()>& portsChanged);

    PortLink& link_;
    const AppServices& services_;
    std::optional<std::int32_t> onlyPort_;
    std::function<std::unique_ptr<SerialDevice>()> ownDevice_;
    std::vector<std::int32_t> ports_;
    std::int32_t current_ = -1;
    bool searching_ = true;
    // The remembered port, tried first when it is not the top port; the
    // search then starts at the top and passes over it.
    std::optional<std::int32_t> triedFirst_;
    bool searchFromTop_ = false;
    // The ports as last seen, and when; those that appeared (or came back)
    // and have not been tried since, ascending.
    std::vector<std::int32_t> knownPorts_;
    ClockTicks nextScan_ = WhenAtLeast(0, kScanMs);  // Look's check and NextLook read it
    std::vector<std::int32_t> untriedPorts_;
    // What each port was at the last look (SerialPort::PortIdentities).
    std::vector<std::string> identities_;
    // Ports whose link reached Ready: our transmitters, which a retry may wake.
    std::vector<std::int32_t> answered_;
    PortRetry retry_;
    // After the transmitter on walkFrom_ hung: the other ports still to try.
    std::vector<std::int32_t> walk_;
    std::int32_t walkFrom_ = -1;
    // Ports whose device never answered in this run; a walk passes over them.
    std::vector<std::int32_t> unanswered_;
    // The end of the current link has been noted.
    bool failureSeen_ = false;
};

}  // namespace ombrix
