#include "tools/fontgen/ft_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>

FtFont::FtFont(const std::string& path) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return;
    }
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
        face_ = nullptr;
        return;
    }
    FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
}

FtFont::~FtFont() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
}

std::string FtFont::FamilyName() const {
    return face_ && face_->family_name ? face_->family_name : "";
}

bool FtFont::HasChar(char32_t code) const {
    return face_ && FT_Get_Char_Index(face_, static_cast<FT_ULong>(code)) != 0;
}

bool FtFont::Render(char32_t code, int xPpem, int yPpem, GlyphImage& out) const {
    if (FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(xPpem), static_cast<FT_UInt>(yPpem)) != 0)
        return false;
    if (FT_Load_Char(face_, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return false;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out.ink.assign(static_cast<std::size_t>(out.width) * out.rows, 0);
    for (int r = 0; r < out.rows; ++r) {
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
        for (int c = 0; c < out.width; ++c) {
            bool lit =
                bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[c / 8] >> (7 - c % 8)) & 1) != 0 : src[c] >= 128;
            out.ink[static_cast<std::size_t>(r) * out.width + c] = lit ? 1 : 0;
        }
    }
    return true;
}
