#include "app/port_search.h"

namespace ombrix {

std::int32_t NextLowerPort(const std::vector<std::int32_t>& ports, std::int32_t current) {
    for (std::size_t i = 1; i < ports.size(); ++i) {
        if (ports[i] == current) return ports[i - 1] < 0 ? -1 : ports[i - 1];
    }
    return -1;
}

}  // namespace ombrix
