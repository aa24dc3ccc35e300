/*
 * Appends tagged bytes to a deque and hands out snapshots, oldest first.
 */
#include "irlink/traffic_log.h"

namespace ombrix {

void TrafficLog::Append(std::uint8_t tag, std::uint8_t value) {
    bytes_.push_back(tag);
    bytes_.push_back(value);
    while (bytes_.size() > kCapacityBytes) {
        // Two pops remove a whole record, so the front stays a tag.
        bytes_.pop_front();
        bytes_.pop_front();
    }
}

std::vector<std::uint8_t> TrafficLog::CopyOut() const {
    return {bytes_.begin(), bytes_.end()};
}

}  // namespace ombrix
