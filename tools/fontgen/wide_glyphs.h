#pragma once

// The double-width glyph sets: every character beyond ASCII that the
// program's texts use, rendered from a Japanese TrueType font into cells two
// glyph-set cells wide, one set for each cell size of the Latin sets.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fontgen/ft_font.h"

struct WideSet {
    int cellWidth = 0;  // of one Latin cell; a glyph takes two
    int cellHeight = 0;
    int ppem = 0;
    int rowBytes = 0;
    std::vector<std::uint8_t> bits;  // per code: cellHeight rows, bottom row first
};

// The characters beyond ASCII in UTF-8 text, sorted, each once. A malformed
// sequence sets ok to false.
void CollectWideCodes(const std::string& utf8, std::vector<char32_t>& codes, bool& ok);

// Renders codes at the largest size whose ink fits two cells of
// cellWidth x cellHeight. False when no size fits.
bool BuildWideSet(const FtFont& font, const std::vector<char32_t>& codes, int cellWidth, int cellHeight,
                  WideSet& set);

bool WideLit(const WideSet& set, std::size_t index, int column, int row);

// render/wide_glyphs_WxH.cpp and render/wide_glyph_codes.cpp.
bool WriteWideSource(const std::string& dir, const std::string& family, const std::vector<char32_t>& codes,
                     const WideSet& set);
bool WriteWideCodes(const std::string& dir, const std::string& family, const std::vector<char32_t>& codes);
