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

// A Japanese layout's punctuation keys count where a US keyboard has them
// (the FM77AV's keys sit there), its own keys stay its own; letters follow
// the layout.
TEST(TavnKeyRules, PunctuationKeysByPlace) {
    const struct {
        int layoutKey, scan, want;
    } rows[] = {
        {0xBA, 0x28, 0xDE},                       // Japanese : (VK_OEM_1) at the ' place: COLON
        {0xBB, 0x27, 0xBA},                       // Japanese ; (VK_OEM_PLUS) at the ; place
        {0xC0, 0x1A, 0xDB},                       // Japanese @ (VK_OEM_3)
        {0xDE, 0x0D, 0xBB},                       // Japanese ^ (VK_OEM_7)
        {0xDD, 0x2B, 0xDC},                       // Japanese ]
        {0xE2, 0x73, 0xE2},                       // ろ
        {0xDC, 0x7D, 0xDC},                       // ¥
        {0xF3, 0x29, 0xF3},                       // Hankaku/Zenkaku stays the layout's
        {0xF2, 0x70, 0x15},                       // kana: VK_KANA
        {0x15, 0x70, 0x15},  {0xE5, 0x27, 0xE5},  // an input method's VK_PROCESSKEY
        {0x4D, 0x27, 0x4D},                       // AZERTY: M at the ; place stays M
        {0x00, 0x33, 0xBC},                       // a layout without a virtual key there: by place
        {0xBF, 0x135, 0xBF},                      // an extended key (keypad /) is not a place key
        {0x20, 0x39, 0x20},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TavnPlaceVirtualKey(row.layoutKey, row.scan), row.want)
            << std::hex << row.layoutKey << " " << row.scan;
    int scans[kTavnMaxScanCodesOfPlace];
    ASSERT_EQ(TavnScanCodesOfPlace(0xDC, scans), 2);
    EXPECT_EQ(scans[0], 0x2B);
    EXPECT_EQ(scans[1], 0x7D);
    EXPECT_EQ(TavnScanCodesOfPlace(0x41, scans), 0);
}

}  // namespace
