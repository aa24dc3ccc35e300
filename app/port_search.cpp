/*
 * Works on lists of port numbers alone and opens no port: one function steps down a list, the
 * other compares two looks at the ports.
 */
#include "app/port_search.h"

#include <algorithm>

namespace ombrix {

std::int32_t NextLowerPort(const std::vector<std::int32_t>& ports, std::int32_t current) {
    for (std::size_t i = 1; i < ports.size(); ++i) {
        if (ports[i] == current) return ports[i - 1] < 0 ? -1 : ports[i - 1];
    }
    return -1;
}

PortScan ComparePorts(const std::vector<std::int32_t>& known, const std::vector<std::int32_t>& found,
                      std::int32_t held) {
    PortScan scan;
    scan.ports = found;
    // The held port stays listed even when the look missed it.
    if (held >= 0) scan.ports.push_back(held);
    std::sort(scan.ports.begin(), scan.ports.end());
    scan.ports.erase(std::unique(scan.ports.begin(), scan.ports.end()), scan.ports.end());
    for (std::int32_t port : found) {
        // With known {3}, found {3, 5} and held 4, ports is {3, 4, 5} and appeared is {5}.
        if (port != held && std::find(known.begin(), known.end(), port) == known.end())
            scan.appeared.push_back(port);
    }
    std::sort(scan.appeared.begin(), scan.appeared.end());
    return scan;
}

}  // namespace ombrix
