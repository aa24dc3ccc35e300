// The simulator's own key table against the golden copy, whole, and its
// release rule on the worked example.
#include "irdevice/key_patterns.h"

#include <gtest/gtest.h>

#include "tests/golden/golden_tables.h"

namespace ombrix::irsim {
namespace {

TEST(SimKeyPatterns, TableIsTheGoldenOne) {
    std::vector<std::string> table;
    // Each row is flattened to code, name and press pattern, so a changed order, a missing key or
    // an altered slot all show in one text comparison.
    for (const SimKey& k : kSimKeys) table.push_back(std::to_string(k.code) + " " + k.name + " " + k.press);
    EXPECT_EQ(golden::Joined(table), golden::Joined(golden::PressPatterns()));
}

TEST(SimKeyPatterns, ReleaseRuleRewritesTheEightSlotField) {
    EXPECT_EQ(SimReleasePattern("101010101010101001001010110101"), "101001001010101001001010110101");
    // The field is slots 5 to 12. In these rows its first three slots turn from 101 to 010 and its
    // last five stay, as do the four slots before the field and the 18 after it.
    const struct {
        const char* field;
        const char* release;
    } fields[] = {{"10101010", "01001010"},
                  {"10101001", "01001001"},
                  {"10110110", "01010110"},
                  {"10110101", "01010101"}};
    for (const auto& f : fields) {
        const std::string press = std::string("1010") + f.field + "010101010101010101";
        EXPECT_EQ(SimReleasePattern(press), std::string("1010") + f.release + "010101010101010101")
            << f.field;
    }
    EXPECT_STREQ(SimKeyName(52), "A");
    // A code without a key yields "?" and not a null pointer.
    EXPECT_STREQ(SimKeyName(0), "?");
}

}  // namespace
}  // namespace ombrix::irsim
