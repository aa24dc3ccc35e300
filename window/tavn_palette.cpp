/*
 * Builds a colour table by cutting each index into three bit fields and stretching each field to a
 * full byte.
 */
#include "window/tavn_palette.h"

namespace {

std::uint8_t Scale(int index, TavnChannelLayout c) {
    // A width of 0 would make the mask 0 and the division below fail.
    if (c.bits <= 0 || c.bits > 16 || c.shift < 0 || c.shift > 30) return 0;
    const int mask = (1 << c.bits) - 1;
    // Multiplying first keeps the precision: a 3-bit field holding 5 gives 1275 / 7 = 182.
    return static_cast<std::uint8_t>(((index >> c.shift) & mask) * 255 / mask);
}

}  // namespace

std::vector<TavnPaletteEntry> TavnPaletteEntries(int colorBits, TavnChannelLayout red,
                                                 TavnChannelLayout green, TavnChannelLayout blue) {
    std::vector<TavnPaletteEntry> entries;
    if (colorBits < 1 || colorBits > 16) return entries;
    const int n = 1 << colorBits;
    entries.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        TavnPaletteEntry& e = entries[static_cast<std::size_t>(i)];
        e.red = Scale(i, red);
        e.green = Scale(i, green);
        e.blue = Scale(i, blue);
    }
    return entries;
}
