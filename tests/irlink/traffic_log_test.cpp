/*
 * Checks that the log keeps two-byte records in order and, once full, drops the oldest whole
 * records while CopyOut stays oldest first.
 */
#include "irlink/traffic_log.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(TrafficLog, NeverAppendedCopiesOutEmpty) {
    EXPECT_TRUE(TrafficLog().CopyOut().empty());
}

TEST(TrafficLog, RecordsInOrder) {
    TrafficLog log;
    log.Append('D', 'D');
    log.Append('P', 3);
    log.Append('S', 0x52);
    EXPECT_EQ(log.CopyOut(), (std::vector<std::uint8_t>{'D', 'D', 'P', 3, 'S', 0x52}));
    EXPECT_EQ(log.CopyOut().size(), 6u);  // copying leaves the log unchanged
}

TEST(TrafficLog, TrimsOldestRecordsBeyondCapacity) {
    TrafficLog log;
    // Each record holds its own index, high byte first, so the bytes show which records survived.
    for (int i = 0; i < 40000; ++i)
        log.Append(static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i));
    const std::vector<std::uint8_t> bytes = log.CopyOut();
    ASSERT_EQ(bytes.size(), TrafficLog::kCapacityBytes);
    // The newest 32768 records remain: records 7232..39999.
    const int first = 40000 - 32768;
    // 7232 is 0x1C40, so the copy must start with 0x1C, 0x40; starting on a second byte would mean
    // half a record was cut.
    EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(first >> 8));
    EXPECT_EQ(bytes[1], static_cast<std::uint8_t>(first));
    EXPECT_EQ(bytes[bytes.size() - 2], static_cast<std::uint8_t>(39999 >> 8));
    EXPECT_EQ(bytes.back(), static_cast<std::uint8_t>(39999));
}

}  // namespace
}  // namespace ombrix
