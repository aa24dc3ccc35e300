#pragma once

#include <cstdint>
#include <vector>

// Entries of the logical palette for an indexed pixel format: entry i takes
// each channel's bits of i (at that channel's shift) and scales them to 0..255.
struct TavnPaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
};

struct TavnChannelLayout {
    int bits = 0;
    int shift = 0;
};

// 2^colorBits entries; empty when colorBits is outside 1..16.
std::vector<TavnPaletteEntry> TavnPaletteEntries(int colorBits, TavnChannelLayout red,
                                                 TavnChannelLayout green, TavnChannelLayout blue);
