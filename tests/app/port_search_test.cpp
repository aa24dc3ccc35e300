#include "app/ports/port_search.h"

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

// A port found at both looks whose device is another than at the last one
// (it went away and came back between them) counts as appeared, unless the
// link holds it; where either look tells nothing, presence alone counts.
TEST(PortSearch, APortWhoseDeviceChangedBetweenTwoLooksCountsAsAppeared) {
    using Ports = std::vector<std::int32_t>;
    using Ids = std::vector<std::string>;
    const Ids before{"", "", "", "a3", "", "a5"};
    const struct {
        const char* name;
        Ids now;
        std::int32_t held;
        Ports appeared;
    } rows[] = {
        {"both the same", {"", "", "", "a3", "", "a5"}, -1, {}},
        {"5 made anew", {"", "", "", "a3", "", "b5"}, -1, {5}},
        {"both made anew", {"", "", "", "b3", "", "b5"}, -1, {3, 5}},
        {"5 made anew, but held", {"", "", "", "a3", "", "b5"}, 5, {}},
        {"5 tells nothing now", {"", "", "", "a3", "", ""}, -1, {}},
        {"nothing tells at all", {}, -1, {}},
    };
    for (const auto& row : rows) {
        const PortScan scan = ComparePorts({3, 5}, {3, 5}, row.held, before, row.now);
        EXPECT_EQ(scan.ports, (Ports{3, 5})) << row.name;
        EXPECT_EQ(scan.appeared, row.appeared) << row.name;
    }
    EXPECT_EQ(ComparePorts({3}, {3, 5}, -1, {}, {"", "", "", "a3", "", "a5"}).appeared, Ports{5})
        << "a port new to the list appears whatever it tells";
}

}  // namespace
}  // namespace ombrix
