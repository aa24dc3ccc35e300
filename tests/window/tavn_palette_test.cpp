/*
 * Checks two helpers with plain values: a colour table built from bit layouts, and the folder part
 * of a program path. Neither needs a window.
 */
#include "window/tavn_palette.h"

#include <gtest/gtest.h>

#include "window/tavn_program_path.h"

namespace {

TEST(TavnPalette, EightBitThreeThreeTwo) {
    const auto p = TavnPaletteEntries(8, {3, 0}, {3, 3}, {2, 6});
    ASSERT_EQ(p.size(), 256u);
    struct Case {
        int index, r, g, b;
    };
    // Each channel value is stretched to 0..255 over its own maximum: index 1 is red 1 of 7, so
    // 36, and 0x40 is blue 1 of 3, so 85.
    const Case cases[] = {{0, 0, 0, 0},      {255, 255, 255, 255}, {7, 255, 0, 0},  {0x38, 0, 255, 0},
                          {0xC0, 0, 0, 255}, {1, 36, 0, 0},        {0x40, 0, 0, 85}};
    for (const Case& c : cases) {
        EXPECT_EQ(p[c.index].red, c.r) << c.index;
        EXPECT_EQ(p[c.index].green, c.g) << c.index;
        EXPECT_EQ(p[c.index].blue, c.b) << c.index;
        EXPECT_EQ(p[c.index].flags, 0);
    }
}

TEST(TavnPalette, UnusableLayoutsGiveNoEntriesOrBlackChannels) {
    EXPECT_TRUE(TavnPaletteEntries(0, {3, 0}, {3, 3}, {2, 6}).empty());
    EXPECT_TRUE(TavnPaletteEntries(24, {8, 0}, {8, 8}, {8, 16}).empty());
    const auto p = TavnPaletteEntries(4, {0, 0}, {4, 0}, {0, 0});  // a channel without bits
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(p[15].red, 0);
    EXPECT_EQ(p[15].green, 255);
}

TEST(TavnProgramPath, FolderBeforeLastSeparator) {
    struct Case {
        const char* path;
        const char* dir;
    };
    // Either slash counts as a separator. A root keeps its own, so C:\ombrix.exe gives C:\, and a
    // bare name gives an empty string.
    const Case cases[] = {
        {"C:\\Tools\\Ombrix\\ombrix.exe", "C:\\Tools\\Ombrix"},
        {"/usr/local/bin/ombrix", "/usr/local/bin"},
        {"C:\\dir/sub\\ombrix.exe", "C:\\dir/sub"},
        {"C:\\ombrix.exe", "C:\\"},
        {"/ombrix", "/"},
        {"ombrix.exe", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TavnProgramDirectoryOf(c.path), c.dir) << c.path;
}

}  // namespace
