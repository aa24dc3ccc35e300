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

}  // namespace
}  // namespace ombrix
