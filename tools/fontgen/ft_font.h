#pragma once

// One TrueType face opened through FreeType, rendering monochrome bitmaps.

#include <cstdint>
#include <string>
#include <vector>

struct GlyphImage {
    int left = 0;  // columns from the pen position to the first column
    int top = 0;   // rows from the baseline up to the top edge
    int width = 0;
    int rows = 0;
    int advance = 0;                // pixels
    std::vector<std::uint8_t> ink;  // rows top down, 1 = lit
};

class FtFont {
public:
    explicit FtFont(const std::string& path);
    ~FtFont();
    FtFont(const FtFont&) = delete;
    FtFont& operator=(const FtFont&) = delete;

    bool ok() const { return face_ != nullptr; }
    // The family name the face gives, e.g. "DejaVu Sans Mono".
    std::string FamilyName() const;
    bool HasChar(char32_t code) const;

    // Hinted monochrome rendering of one character at x by y pixels per em.
    bool Render(char32_t code, int xPpem, int yPpem, GlyphImage& out) const;

private:
    struct FT_LibraryRec_* library_ = nullptr;
    struct FT_FaceRec_* face_ = nullptr;
};
