#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace ombrix {

// Two-byte records (tag, value) of the serial traffic, bounded by trimming the
// oldest records.
class TrafficLog {
public:
    static constexpr std::size_t kCapacityBytes = 65536;

    static constexpr std::uint8_t kTagPort = 'P';
    static constexpr std::uint8_t kTagDisconnect = 'D';
    static constexpr std::uint8_t kTagSent = 'S';
    static constexpr std::uint8_t kTagReceived = 'R';

    void Append(std::uint8_t tag, std::uint8_t value);
    std::vector<std::uint8_t> CopyOut() const;
    std::size_t Size() const { return bytes_.size(); }

private:
    std::deque<std::uint8_t> bytes_;
};

}  // namespace ombrix
