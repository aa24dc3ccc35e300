#include "app/port_search.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(PortSearch, WalksDownOnePortPerFailureAndStopsAtTheBottom) {
    const struct {
        std::vector<std::int32_t> ports;
        std::int32_t current, next;
    } rows[] = {
        {{3, 5, 7}, 7, 5},   {{3, 5, 7}, 5, 3}, {{3, 5, 7}, 3, -1},  // walk-down, then the end
        {{7}, 7, -1},                                                // one port: no search
        {{}, -1, -1},                                                // no port at all
        {{3, 5}, 9, -1},                                             // not in the list
        {{-2, 4}, 4, -1},                                            // a negative port ends it
        {{1, 2, 31}, 31, 2},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(NextLowerPort(row.ports, row.current), row.next) << "from " << row.current;
    }
}

// The port the link holds does not open a second time, yet it is there, and
// it never counts as appeared; a port seen the last time is not new.
TEST(PortSearch, ComparesTheFoundPortsWithTheLastLook) {
    using Ports = std::vector<std::int32_t>;
    const struct {
        Ports known, found;
        std::int32_t held;
        Ports ports, appeared;
    } rows[] = {
        {{3, 31}, {3}, 31, {3, 31}, {}},    // the held port stays listed
        {{3, 31}, {3}, -1, {3}, {}},        // 31 gone
        {{3}, {3, 31}, -1, {3, 31}, {31}},  // 31 (back) again
        {{}, {9, 2}, -1, {2, 9}, {2, 9}},   // nothing at start-up, two plugged in
        {{4}, {31, 4}, 4, {4, 31}, {31}},   // a new one while 4 works
        {{31}, {31}, 31, {31}, {}},         // opens although held (root on a pty)
    };
    for (const auto& row : rows) {
        const PortScan scan = ComparePorts(row.known, row.found, row.held);
        EXPECT_EQ(scan.ports, row.ports);
        EXPECT_EQ(scan.appeared, row.appeared);
    }
}

}  // namespace
}  // namespace ombrix
