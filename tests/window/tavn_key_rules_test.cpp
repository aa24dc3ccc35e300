/*
 * Pins down which virtual keys are queued while Alt is held, and which key menu characters are
 * swallowed.
 */
#include "window/tavn_key_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(TavnKeyRules, AltSet) {
    const int queued[] = {0x0D, 0x12, 0x1B, 0x30, 0x39, 0x41, 0x5A, 0x60, 0x69, 0x6A, 0x6B, 0x6D, 0x6E,
                          0x6F, 0x70, 0x71, 0x72, 0x74, 0x7B, 0x90, 0xBA, 0xC0, 0xDB, 0xDF, 0xE1, 0xE2};
    for (int vk : queued) EXPECT_TRUE(TavnQueuedWhileAltHeld(vk)) << std::hex << vk;
    // F4 (close), the separator, Tab, Space, F10 by itself, keys between the ranges.
    const int notQueued[] = {0x00, 0x09, 0x20, 0x10, 0x11, 0x6C, 0x73, 0x79 + 0x10,
                             0xB9, 0xC1, 0xDA, 0xE0, 0xE3, 0x91, 0x2E};
    for (int vk : notQueued) EXPECT_FALSE(TavnQueuedWhileAltHeld(vk)) << std::hex << vk;
}

TEST(TavnKeyRules, KeyMenuCharactersSwallowed) {
    for (int c = 0; c < 256; ++c) {
        // The digits end at '8': '9' is expected not to be swallowed. Walking all 256 codes also
        // covers the neighbours of each range, such as '@' and '['.
        const bool expected = (c >= '0' && c <= '8') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        EXPECT_EQ(TavnSwallowsKeyMenuChar(c), expected) << c;
    }
}

}  // namespace
