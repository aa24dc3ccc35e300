/*
 * Works out port changes purely from the lists passed in: one function steps down a sorted list,
 * the other compares two looks at the ports. No port is opened here and nothing is remembered
 * between calls.
 */
#include "app/ports/port_search.h"

#include <algorithm>

namespace ombrix {

std::int32_t NextLowerPort(const std::vector<std::int32_t>& ports, std::int32_t current) {
    for (std::size_t i = 1; i < ports.size(); ++i) {
        // With ports 1, 3, 4 and current 4 this gives 3; the loop starts at 1 because the first
        // entry has nothing below it.
        if (ports[i] == current) return ports[i - 1] < 0 ? -1 : ports[i - 1];
    }
    return -1;
}

namespace {

const std::string& IdentityOf(const std::vector<std::string>& identities, std::int32_t port) {
    static const std::string none;
    return port >= 0 && static_cast<std::size_t>(port) < identities.size()
               ? identities[static_cast<std::size_t>(port)]
               : none;
}

}  // namespace

PortScan ComparePorts(const std::vector<std::int32_t>& known, const std::vector<std::int32_t>& found,
                      std::int32_t held, const std::vector<std::string>& before,
                      const std::vector<std::string>& now) {
    PortScan scan;
    scan.ports = found;
    if (held >= 0) scan.ports.push_back(held);
    std::sort(scan.ports.begin(), scan.ports.end());
    scan.ports.erase(std::unique(scan.ports.begin(), scan.ports.end()), scan.ports.end());
    for (std::int32_t port : found) {
        // The held port is listed in ports but is not reported as new, even if its identity
        // differs.
        if (port == held) continue;
        const std::string& was = IdentityOf(before, port);
        const std::string& is = IdentityOf(now, port);
        // Identity "A" before and "B" now marks a known port as appeared; an empty string on
        // either side cannot.
        const bool replaced = !was.empty() && !is.empty() && was != is;
        if (replaced || std::find(known.begin(), known.end(), port) == known.end())
            scan.appeared.push_back(port);
    }
    std::sort(scan.appeared.begin(), scan.appeared.end());
    return scan;
}

}  // namespace ombrix
