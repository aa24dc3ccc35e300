/*
 * Checks the table between Windows virtual keys and host keys in both directions, from chosen
 * pairs to a walk over the whole host key range. A value without a partner gives NONE one way and
 * 0 the other, and so do values out of range.
 */
#include "window/host_key.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ombrix {
namespace {

TEST(HostKey, VirtualKeyLookups) {
    struct Case {
        std::int32_t virtualKey;
        HostKey key;
    };
    const Case cases[] = {
        {0x41, hostkey::A},     {0x5A, hostkey::Z},         {0x30, hostkey::K0},     {0x39, hostkey::K9},
        {0x70, hostkey::F1},    {0x7B, hostkey::F12},       {0x60, hostkey::TEN0},   {0x69, hostkey::TEN9},
        {0xC0, hostkey::TILDA}, {0xA5, hostkey::RIGHT_ALT}, {0x1C, hostkey::HENKAN}, {0xE2, hostkey::RO},
        {0x10, hostkey::SHIFT}, {0x5B, hostkey::NONE},      {0x00, hostkey::NONE},   {-1, hostkey::NONE},
        {256, hostkey::NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TavnKeyMap::HostKeyForVirtualKey(c.virtualKey), c.key) << "virtual key " << c.virtualKey;
        // NONE is left out because several virtual keys lead to it, so it has no single way back.
        if (c.key != hostkey::NONE) {
            EXPECT_EQ(TavnKeyMap::VirtualKeyForHostKey(c.key), c.virtualKey);
        }
    }
}

TEST(HostKey, KeysWithoutVirtualKeyAndOutOfRange) {
    for (HostKey k : std::initializer_list<HostKey>{hostkey::NONE, hostkey::PRINTSCRN, hostkey::TENENTER,
                                                    hostkey::WHEELUP, hostkey::WHEELDOWN, hostkey::CONTEXT,
                                                    -1, 112, 1 << 30}) {
        EXPECT_EQ(TavnKeyMap::VirtualKeyForHostKey(k), 0) << k;
    }
}

TEST(HostKey, InverseIsConsistentAndNamesAreUnique) {
    std::set<std::string> names;
    for (HostKey k = 0; k < kHostKeyCount; ++k) {
        names.insert(kHostKeyNames[k]);
        const std::int32_t vk = TavnKeyMap::VirtualKeyForHostKey(k);
        // 0 means that the host key has no virtual key, so there is nothing to look up in return.
        if (vk != 0) {
            EXPECT_EQ(TavnKeyMap::HostKeyForVirtualKey(vk), k) << kHostKeyNames[k];
        }
    }
    // A set drops duplicates, so two keys sharing a name would leave it smaller than the count.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kHostKeyCount));
    EXPECT_STREQ(HostKeyNameOf(hostkey::LEFT_SHIFT), "LEFT_SHIFT");
    EXPECT_STREQ(HostKeyNameOf(hostkey::TENENTER), "TENENTER");
    EXPECT_STREQ(HostKeyNameOf(112), "");
}

}  // namespace
}  // namespace ombrix
