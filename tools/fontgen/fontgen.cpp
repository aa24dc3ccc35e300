// Renders a monospace TrueType font into the 13 fixed-cell glyph sets of the
// bitmap font renderer and writes them as C++ sources (render/glyphs_WxH.cpp);
// with --wide-chars, renders every character beyond ASCII in the given UTF-8
// files from a Japanese font into double-width sets of the same cell sizes
// (render/wide_glyphs_WxH.cpp, render/wide_glyph_codes.cpp). The output
// depends only on the font files, the texts and the FreeType version.
//
//   fontgen [--font FILE] [--wide-font FILE] [--wide-chars FILE]... [--out DIR]
//           [--preview FILE.png] [--scale N]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/fontgen/ft_font.h"
#include "tools/fontgen/png_writer.h"
#include "tools/fontgen/wide_glyphs.h"

namespace {

constexpr int kFirst = 0x21;
constexpr int kLast = 0x7E;
constexpr int kCount = kLast - kFirst + 1;
constexpr int kRowBytes = 4;

struct CellSize {
    int w;
    int h;
};

constexpr CellSize kCells[] = {{6, 7},   {6, 8},   {7, 10},  {8, 12},  {10, 14}, {12, 16}, {16, 20},
                               {16, 24}, {20, 28}, {20, 32}, {24, 40}, {28, 44}, {32, 48}};

// Glyphs whose bitmaps are fixed by hand rather than rendered: cell size,
// character, first byte of each row from the bottom row up. Besides the
// 8 x 12 'T' and 'g', the diagonal letters of the two 6-pixel-wide sets, which
// the hinter turns into 'Y'- and 'I'-like shapes at that size.
struct FixedGlyph {
    CellSize cell;
    char code;
    std::uint8_t rows[12];
};

constexpr FixedGlyph kFixedGlyphs[] = {
    {{8, 12}, 'T', {0x00, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0xFE}},
    {{8, 12}, 'g', {0xFC, 0x02, 0x7E, 0xC2, 0x82, 0x82, 0x82, 0x86, 0x7A, 0x00, 0x00, 0x00}},
    {{6, 7}, 'v', {0x00, 0x20, 0x50, 0x88, 0x88}},
    {{6, 7}, 'V', {0x00, 0x20, 0x50, 0x88, 0x88, 0x88}},
    {{6, 7}, 'x', {0x00, 0x48, 0x30, 0x30, 0x48}},
    {{6, 7}, 'X', {0x00, 0x88, 0x50, 0x20, 0x50, 0x88}},
    {{6, 8}, 'v', {0x00, 0x00, 0x20, 0x50, 0x88, 0x88}},
    {{6, 8}, 'V', {0x00, 0x00, 0x20, 0x50, 0x88, 0x88, 0x88}},
    {{6, 8}, 'x', {0x00, 0x00, 0x48, 0x30, 0x30, 0x48}},
    {{6, 8}, 'X', {0x00, 0x00, 0x88, 0x50, 0x20, 0x50, 0x88}},
};

// Letters and digits must fit the cell as rendered; other glyphs (brackets,
// bars, underscore...) are moved into the cell when they stick out.
bool IsCore(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Extent of the ink of the core glyphs at one size.
struct Extent {
    int maxTop = -1000;
    int minBottom = 1000;
    int minLeft = 1000;  // relative to the pen position
    int maxRight = -1000;
    int maxWidth = 0;
    int advance = 0;
};

bool Measure(const FtFont& font, int xPpem, int yPpem, Extent& e) {
    e = Extent{};
    for (int c = kFirst; c <= kLast; ++c) {
        GlyphImage g;
        if (!font.Render(c, xPpem, yPpem, g)) return false;
        e.advance = std::max(e.advance, g.advance);
        if (g.rows == 0 || g.width == 0 || !IsCore(c)) continue;
        e.maxTop = std::max(e.maxTop, g.top);
        e.minBottom = std::min(e.minBottom, g.top - g.rows);
        e.minLeft = std::min(e.minLeft, g.left);
        e.maxRight = std::max(e.maxRight, g.left + g.width);
        e.maxWidth = std::max(e.maxWidth, g.width);
    }
    return true;
}

// The core glyphs fit the cell vertically; horizontally the advance fits and
// the widest glyph leaves a blank column between neighbours.
bool Fits(const Extent& e, CellSize cell) {
    return e.maxTop - e.minBottom <= cell.h && e.advance <= cell.w && e.maxWidth <= cell.w - 1;
}

struct Scale {
    int xPpem = 0;
    int yPpem = 0;
    Extent extent;
};

// The largest vertical size whose ink fits the cell height, then the largest
// horizontal size that fits the width at that height.
bool ChooseScale(const FtFont& font, CellSize cell, Scale& s) {
    for (int y = cell.h * 2; y >= 1; --y) {
        Extent e;
        if (!Measure(font, y, y, e)) return false;
        if (e.maxTop - e.minBottom > cell.h) continue;
        for (int x = cell.w * 3; x >= 1; --x) {
            if (!Measure(font, x, y, e)) return false;
            if (Fits(e, cell)) {
                s = {x, y, e};
                return true;
            }
        }
    }
    return false;
}

struct GlyphSet {
    CellSize cell;
    Scale scale;
    std::vector<std::uint8_t> bits;  // kCount glyphs, cell.h rows each, bottom row first

    std::uint8_t* Row(int code, int row) {
        return &bits[(static_cast<std::size_t>(code - kFirst) * cell.h + row) * kRowBytes];
    }
    const std::uint8_t* Row(int code, int row) const {
        return &bits[(static_cast<std::size_t>(code - kFirst) * cell.h + row) * kRowBytes];
    }
    bool Lit(int code, int column, int row) const {
        return (Row(code, row)[column / 8] >> (7 - column % 8)) & 1;
    }
};

bool BuildSet(const FtFont& font, CellSize cell, GlyphSet& set) {
    set.cell = cell;
    if (!ChooseScale(font, cell, set.scale)) return false;
    const Extent& e = set.scale.extent;
    set.bits.assign(static_cast<std::size_t>(kCount) * cell.h * kRowBytes, 0);
    // Spare rows are shared out below and above, the odd one below (which puts
    // the 8 x 12 set's baseline where its fixed 'g' has it); the advance is
    // centred in the cell.
    const int baseline = -e.minBottom + (cell.h - (e.maxTop - e.minBottom) + 1) / 2;
    const int pen = (cell.w - e.advance) / 2;
    for (int c = kFirst; c <= kLast; ++c) {
        GlyphImage g;
        if (!font.Render(c, set.scale.xPpem, set.scale.yPpem, g)) return false;
        // Top row and first column in the cell, moved inward where the glyph
        // sticks out (a glyph taller or wider than the cell loses both ends).
        int topRow = baseline + g.top - 1;
        int firstColumn = pen + g.left;
        topRow = std::clamp(topRow, std::min(cell.h - 1, g.rows - 1), cell.h - 1);
        if (g.rows > cell.h) topRow = cell.h - 1 + (g.rows - cell.h) / 2;
        firstColumn = std::clamp(firstColumn, 0, std::max(0, cell.w - g.width));
        if (g.width > cell.w) firstColumn = -(g.width - cell.w) / 2;
        for (int r = 0; r < g.rows; ++r) {
            const int row = topRow - r;
            for (int k = 0; k < g.width; ++k) {
                const int column = firstColumn + k;
                if (!g.ink[static_cast<std::size_t>(r) * g.width + k]) continue;
                if (row < 0 || row >= cell.h || column < 0 || column >= cell.w) continue;
                set.Row(c, row)[column / 8] |= static_cast<std::uint8_t>(0x80 >> (column % 8));
            }
        }
    }
    for (const FixedGlyph& f : kFixedGlyphs) {
        if (f.cell.w != cell.w || f.cell.h != cell.h) continue;
        for (int row = 0; row < cell.h; ++row) {
            std::uint8_t* dst = set.Row(f.code, row);
            std::memset(dst, 0, kRowBytes);
            dst[0] = row < 12 ? f.rows[row] : 0;
        }
    }
    return true;
}

std::string CellName(CellSize cell) {
    return std::to_string(cell.w) + "x" + std::to_string(cell.h);
}

std::string CharComment(int c) {
    if (c == '\\') return "'\\\\'";
    return std::string("'") + static_cast<char>(c) + "'";
}

bool WriteSource(const std::string& dir, const GlyphSet& set) {
    const std::string name = CellName(set.cell);
    const std::string path = dir + "/glyphs_" + name + ".cpp";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(f,
                 "// Generated by tools/fontgen from DejaVu Sans Mono (licence: glyphs_font_license.txt);\n"
                 "// rendered at %d x %d pixels per em. Do not edit; run fontgen again.\n"
                 "#include \"render/glyph_bits.h\"\n\n"
                 "const unsigned char kVekGlyphBits%s[kVekGlyphCount * %d * 4] = {\n",
                 set.scale.xPpem, set.scale.yPpem, name.c_str(), set.cell.h);
    for (int c = kFirst; c <= kLast; ++c) {
        std::fprintf(f, "    /* %-4s */", CharComment(c).c_str());
        for (int row = 0; row < set.cell.h; ++row) {
            const std::uint8_t* bytes = set.Row(c, row);
            for (int b = 0; b < kRowBytes; ++b) std::fprintf(f, " 0x%02X,", bytes[b]);
        }
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "};\n");
    bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

// A sheet of every set: two lines of glyphs on alternating cell shades, then a
// sample sentence, each set below the previous one.
bool WritePreview(const std::string& path, const std::vector<GlyphSet>& sets, int scale) {
    static const char* const kSample = "The quick brown fox jumps over the lazy dog. 0O 1lI |\\/ g,;:";
    constexpr int kPerLine = 47;
    constexpr int kGap = 6;
    int width = 0, height = kGap;
    for (const GlyphSet& s : sets) {
        width = std::max(width, std::max<int>(kPerLine, static_cast<int>(std::strlen(kSample))) * s.cell.w);
        height += 3 * s.cell.h + kGap;
    }
    width += 2 * kGap;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 255);
    auto put = [&](int x, int y, std::uint8_t v) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = p[1] = p[2] = v;
    };
    // (x, top): the cell's top-left pixel in the sheet.
    auto drawCell = [&](const GlyphSet& s, int code, int x, int top, bool shaded, bool odd) {
        for (int row = 0; row < s.cell.h; ++row) {
            for (int col = 0; col < s.cell.w; ++col) {
                std::uint8_t v = shaded ? (odd ? 0xD8 : 0xEC) : 0xFF;
                if (code >= kFirst && code <= kLast && s.Lit(code, col, row)) v = 0;
                put(x + col, top + s.cell.h - 1 - row, v);
            }
        }
    };
    int top = kGap;
    for (const GlyphSet& s : sets) {
        for (int i = 0; i < kCount; ++i) {
            const int line = i / kPerLine, pos = i % kPerLine;
            drawCell(s, kFirst + i, kGap + pos * s.cell.w, top + line * s.cell.h, true,
                     (pos + line) % 2 != 0);
        }
        for (int i = 0; kSample[i]; ++i)
            drawCell(s, static_cast<unsigned char>(kSample[i]), kGap + i * s.cell.w, top + 2 * s.cell.h,
                     false, false);
        top += 3 * s.cell.h + kGap;
    }
    if (scale > 1) {
        std::vector<std::uint8_t> big(rgb.size() * scale * scale);
        for (int y = 0; y < height * scale; ++y)
            for (int x = 0; x < width * scale; ++x)
                std::memcpy(&big[(static_cast<std::size_t>(y) * width * scale + x) * 3],
                            &rgb[(static_cast<std::size_t>(y / scale) * width + x / scale) * 3], 3);
        return WritePng(path, width * scale, height * scale, big);
    }
    return WritePng(path, width, height, rgb);
}

std::string ReadFile(const std::string& path, bool& ok) {
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        ok = false;
        return text;
    }
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    ok = std::ferror(f) == 0;
    std::fclose(f);
    return text;
}

// Every wide set as lines of 32 glyphs on alternating shades, smallest first.
bool WriteWidePreview(const std::string& path, const std::vector<WideSet>& sets, std::size_t count,
                      int scale) {
    constexpr std::size_t kPerLine = 32;
    constexpr int kGap = 6;
    const std::size_t lines = (count + kPerLine - 1) / kPerLine;
    int width = 0, height = kGap;
    for (const WideSet& s : sets) {
        width = std::max(width, static_cast<int>(kPerLine) * 2 * s.cellWidth);
        height += static_cast<int>(lines) * s.cellHeight + kGap;
    }
    width += 2 * kGap;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 255);
    int top = kGap;
    for (const WideSet& s : sets) {
        for (std::size_t i = 0; i < count; ++i) {
            const int line = static_cast<int>(i / kPerLine), pos = static_cast<int>(i % kPerLine);
            const int x0 = kGap + pos * 2 * s.cellWidth, y0 = top + line * s.cellHeight;
            for (int row = 0; row < s.cellHeight; ++row)
                for (int col = 0; col < 2 * s.cellWidth; ++col) {
                    std::uint8_t v = (pos + line) % 2 ? 0xD8 : 0xEC;
                    if (WideLit(s, i, col, row)) v = 0;
                    std::uint8_t* p =
                        &rgb[(static_cast<std::size_t>(y0 + s.cellHeight - 1 - row) * width + x0 + col) * 3];
                    p[0] = p[1] = p[2] = v;
                }
        }
        top += static_cast<int>(lines) * s.cellHeight + kGap;
    }
    if (scale > 1) {
        std::vector<std::uint8_t> big(rgb.size() * scale * scale);
        for (int y = 0; y < height * scale; ++y)
            for (int x = 0; x < width * scale; ++x)
                std::memcpy(&big[(static_cast<std::size_t>(y) * width * scale + x) * 3],
                            &rgb[(static_cast<std::size_t>(y / scale) * width + x / scale) * 3], 3);
        return WritePng(path, width * scale, height * scale, big);
    }
    return WritePng(path, width, height, rgb);
}

// The wide sets of every character beyond ASCII in the files; false after
// telling why when a file, a character or a size is wrong.
bool BuildWideSets(const std::string& fontPath, const std::vector<std::string>& charFiles,
                   const std::string& outDir, const std::string& previewPath, int scale) {
    std::vector<char32_t> codes;
    for (const std::string& file : charFiles) {
        bool read = true, valid = true;
        const std::string text = ReadFile(file, read);
        if (!read) {
            std::fprintf(stderr, "fontgen: cannot read %s\n", file.c_str());
            return false;
        }
        CollectWideCodes(text, codes, valid);
        if (!valid) {
            std::fprintf(stderr, "fontgen: %s is not UTF-8 throughout\n", file.c_str());
            return false;
        }
    }
    FtFont font(fontPath);
    if (!font.ok()) {
        std::fprintf(stderr, "fontgen: cannot open font %s\n", fontPath.c_str());
        return false;
    }
    for (char32_t c : codes) {
        if (!font.HasChar(c)) {
            std::fprintf(stderr, "fontgen: %s has no glyph for U+%04X\n", fontPath.c_str(),
                         static_cast<unsigned>(c));
            return false;
        }
    }
    std::vector<WideSet> sets;
    for (CellSize cell : kCells) {
        WideSet set;
        if (!BuildWideSet(font, codes, cell.w, cell.h, set)) {
            std::fprintf(stderr, "fontgen: no size of %s fits two cells of %s\n", fontPath.c_str(),
                         CellName(cell).c_str());
            return false;
        }
        std::printf("wide %-6s %2d ppem\n", CellName(cell).c_str(), set.ppem);
        sets.push_back(std::move(set));
    }
    std::printf("wide glyphs: %zu characters\n", codes.size());
    if (!outDir.empty()) {
        if (!WriteWideCodes(outDir, font.FamilyName(), codes)) return false;
        for (const WideSet& s : sets)
            if (!WriteWideSource(outDir, font.FamilyName(), codes, s)) return false;
    }
    if (!previewPath.empty() && !WriteWidePreview(previewPath, sets, codes.size(), scale)) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", previewPath.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    std::string wideFontPath = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    std::vector<std::string> wideChars;
    std::string outDir, previewPath;
    int scale = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--font" && hasValue) {
            fontPath = argv[++i];
        } else if (arg == "--wide-font" && hasValue) {
            wideFontPath = argv[++i];
        } else if (arg == "--wide-chars" && hasValue) {
            wideChars.push_back(argv[++i]);
        } else if (arg == "--out" && hasValue) {
            outDir = argv[++i];
        } else if (arg == "--preview" && hasValue) {
            previewPath = argv[++i];
        } else if (arg == "--scale" && hasValue) {
            scale = std::clamp(std::atoi(argv[++i]), 1, 8);
        } else {
            std::fprintf(
                stderr,
                "usage: fontgen [--font FILE] [--wide-font FILE] [--wide-chars FILE]... [--out DIR]\n"
                "               [--preview FILE.png] [--scale N]\n");
            return 2;
        }
    }
    FtFont font(fontPath);
    if (!font.ok()) {
        std::fprintf(stderr, "fontgen: cannot open font %s\n", fontPath.c_str());
        return 1;
    }
    std::vector<GlyphSet> sets;
    for (CellSize cell : kCells) {
        GlyphSet set;
        if (!BuildSet(font, cell, set)) {
            std::fprintf(stderr, "fontgen: no size of the font fits %s\n", CellName(cell).c_str());
            return 1;
        }
        std::printf("%-6s %2d x %2d ppem, ink rows %d..%d, columns %d..%d, advance %d\n",
                    CellName(cell).c_str(), set.scale.xPpem, set.scale.yPpem, set.scale.extent.minBottom,
                    set.scale.extent.maxTop - 1, set.scale.extent.minLeft, set.scale.extent.maxRight - 1,
                    set.scale.extent.advance);
        sets.push_back(std::move(set));
    }
    for (const GlyphSet& s : sets)
        if (!outDir.empty() && !WriteSource(outDir, s)) return 1;
    if (!previewPath.empty() && !WritePreview(previewPath, sets, scale)) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", previewPath.c_str());
        return 1;
    }
    if (!wideChars.empty()) {
        const std::string widePreview =
            previewPath.empty() ? "" : previewPath.substr(0, previewPath.rfind('.')) + "_wide.png";
        if (!BuildWideSets(wideFontPath, wideChars, outDir, widePreview, scale)) return 1;
    }
    return 0;
}
