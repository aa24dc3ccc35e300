/*
 * Draws text with OpenGL by turning characters into textured triangles, collected in client-side
 * arrays inside the renderer and sent in batches. Creation builds the shader program, the atlas
 * texture and the default uniforms; after that a string is decoded character by character, its
 * glyphs are located in the atlas, and full batches are drawn on the way. The renderer remembers
 * the cell size, viewport size and coordinate mode it last applied, so that repeated settings cost
 * no GL work. Those remembered values hold only if the uniforms reach this program, hence the need
 * to activate before setting or drawing. The calls that use GL need the context that owns the
 * objects to be current.
 */
#include "render/bitmap_font_renderer.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "render/font_atlas.h"
#include "render/glyph_set.h"
#include "render/text_cells.h"
#include "render/vek_program.h"

namespace {

// GLSL 1.10: compiled as given, without the version line or shared header.
const char* const kVertexPieces[] = {
    "uniform mat4 projection;\n",
    "uniform mat4 modelView;\n",
    "uniform float viewportWid;\n",
    "uniform float viewportHei;\n",
    "uniform sampler2D texture;\n",
    "uniform bool windowCoord;\n",
    "uniform vec4 color;\n",
    "uniform int viewportOrigin;\n",
    "attribute vec3 vertex;\n",
    "attribute vec2 pixelOffset;\n",
    "attribute vec2 texCoord;\n",
    "attribute vec4 texCoordRange;\n",
    "varying vec2 texCoordOut;\n",
    "varying vec4 texCoordRangeOut;\n",
    "void main()\n",
    "{\n",
    "    float xOffset=2.0*pixelOffset.x/viewportWid;\n",
    "    float yOffset=2.0*pixelOffset.y/viewportHei;\n",
    "    texCoordOut=texCoord;\n",
    "    texCoordRangeOut=texCoordRange;\n",
    "    if(!windowCoord)\n",
    "    {\n",
    "        gl_Position=projection*modelView*vec4(vertex,1.0);\n",
    "        gl_Position.xy+=vec2(xOffset,yOffset)*gl_Position.w;\n",
    "    }\n",
    "    else\n",
    "    {\n",
    "        float x=-1.0+2.0*vertex.x/viewportWid+xOffset;\n",
    "        float y=1.0-2.0*vertex.y/viewportHei;\n",
    "        if(viewportOrigin!=0)\n",
    "        {\n",
    "            y=-y;\n",
    "        }\n",
    "        y+=yOffset;\n",
    "        gl_Position=vec4(x,y,0.0,1.0);\n",
    "    }\n",
    "}\n",
};

// The range holds s minimum, s maximum, t minimum, t maximum, in the order AppendGlyph writes
// them. It is the same at the three vertices, so interpolation leaves it constant over the
// triangle. Inside the cell, lit texels read as red 1.0 and take the colour; unlit ones read as 0
// and are discarded, which leaves the background visible without blending.
const char* const kFragmentPieces[] = {
    "uniform float viewportWid;\n",
    "uniform float viewportHei;\n",
    "uniform sampler2D texture;\n",
    "uniform bool windowCoord;\n",
    "uniform vec4 color;\n",
    "varying vec2 texCoordOut;\n",
    "varying vec4 texCoordRangeOut;\n",
    "void main()\n",
    "{\n",
    "    if(texCoordOut.s<texCoordRangeOut[0] || texCoordRangeOut[1]<texCoordOut.s ||\n",
    "       texCoordOut.t<texCoordRangeOut[2] || texCoordRangeOut[3]<texCoordOut.t)\n",
    "    {\n",
    "        discard;\n",
    "    }\n",
    "    vec4 texel=texture2D(texture,texCoordOut);\n",
    "    if(texel.r>0.5)\n",
    "    {\n",
    "        gl_FragColor=color;\n",
    "    }\n",
    "    else\n",
    "    {\n",
    "        discard;\n",
    "    }\n",
    "}\n",
};

constexpr int kTabCells = 4;
constexpr int kInitialHeight = 16;
// Put into the status variables before a query, so that the printed line shows when GL wrote no
// value.
constexpr GLint kUnset = 99999;
constexpr int kLogSize = 1024;

// Joins the pieces into one source string, compiles it and prints the result. A failure is
// reported on the console and not returned to the caller.
void CompileAndReport(GLuint shader, int count, const char* const* pieces) {
    const std::string text = VekJoinSources(count, pieces, 0, nullptr);
    // Points into text, which must outlive glShaderSource; GL copies the source during that call.
    const GLchar* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = kUnset, logLength = kUnset;
    // Zero-filled, so the log prints as an empty string if GL writes nothing. A log longer than
    // the buffer is cut.
    GLchar log[kLogSize] = {};
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    std::printf("Compile Status %d Info Log Length %d\n", status, logLength);
    glGetShaderInfoLog(shader, kLogSize - 1, nullptr, log);
    std::printf("Error Message: %s\n", log);
}

// Switches the four vertex arrays together. Enabled arrays are context state, not program state,
// so leaving them on would affect later draws by other programs.
void SetAttributeArrays(const BitmapFontRenderer* r, bool enable) {
    const GLint locations[] = {r->attribVertexPos, r->attribPixelOffsetPos, r->attribTexCoordPos,
                               r->attribTexCoordRangePos};
    for (GLint location : locations) {
        if (enable) {
            glEnableVertexAttribArray(static_cast<GLuint>(location));
        } else {
            glDisableVertexAttribArray(static_cast<GLuint>(location));
        }
    }
}

// glDrawArrays reads the client arrays before it returns, so the caller may refill them from slot
// 0 straight away.
void DrawBatch(BitmapFontRenderer* r, int glyphs) {
    glDrawArrays(GL_TRIANGLES, 0, 3 * glyphs);
    ++r->batchesDrawn;
}

// One triangle twice the glyph's w x h cell (at atlas texel gx, gy) in each
// direction, so that it covers the cell; the range test discards the rest.
void AppendGlyph(BitmapFontRenderer* r, int slot, int gx, int gy, int w, int x, int y, int px, int py) {
    const int h = r->cellHeight;
    const float W = static_cast<float>(r->atlasWidth), H = static_cast<float>(r->atlasHeight);
    // For a 12-wide glyph at gx 24 in an atlas 512 texels wide, s0 = 24/512, s1 = 36/512 and s2 =
    // 48/512: s1 is the cell's edge, s2 the triangle's far corner.
    const float s0 = static_cast<float>(gx) / W, s1 = static_cast<float>(gx + w) / W,
                s2 = static_cast<float>(gx + 2 * w) / W;
    const float t0 = static_cast<float>(gy) / H, t1 = static_cast<float>(gy + h) / H,
                t2 = static_cast<float>(gy + 2 * h) / H;
    // The right angle sits at the cell's lower-left corner. With both legs doubled, the opposite
    // cell corner (px + w, py + h) falls exactly on the long side, so the whole cell is covered.
    // Offsets and texture coordinates are doubled alike, which keeps one texel to one pixel.
    const float offsets[3][2] = {{static_cast<float>(px), static_cast<float>(py)},
                                 {static_cast<float>(px + 2 * w), static_cast<float>(py)},
                                 {static_cast<float>(px), static_cast<float>(py + 2 * h)}};
    const float coords[3][2] = {{s0, t0}, {s2, t0}, {s0, t2}};
    for (int v = 0; v < 3; ++v) {
        // Slot n owns vertices 3n to 3n + 2, so slot must stay below kVekFontBatchGlyphs.
        const int i = 3 * slot + v;
        GLfloat* pos = &r->positions[i * 3];
        // The string's anchor is the same for its glyphs; the place within the string travels in
        // pixelOffsets, which the shader adds after projection as whole pixels.
        pos[0] = static_cast<float>(x);
        pos[1] = static_cast<float>(y);
        pos[2] = 0.0f;
        r->pixelOffsets[i * 2] = offsets[v][0];
        r->pixelOffsets[i * 2 + 1] = offsets[v][1];
        r->texCoords[i * 2] = coords[v][0];
        r->texCoords[i * 2 + 1] = coords[v][1];
        GLfloat* range = &r->texCoordRanges[i * 4];
        range[0] = s0;
        range[1] = s1;
        range[2] = t0;
        range[3] = t1;
    }
}

}  // namespace

// Returns null only when the allocation fails. After a failed compile or link it still returns a
// renderer, with attribute locations of -1 that make VekFontDrawString stop early. The caller owns
// the result and frees it with VekDeleteBitmapFontRenderer.
BitmapFontRenderer* VekCreateBitmapFontRenderer() {
    auto* r = new (std::nothrow) BitmapFontRenderer;
    if (!r) return nullptr;
    r->vertexShader = glCreateShader(GL_VERTEX_SHADER);
    r->fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    CompileAndReport(r->vertexShader, VekPieceCount(kVertexPieces), kVertexPieces);
    CompileAndReport(r->fragmentShader, VekPieceCount(kFragmentPieces), kFragmentPieces);

    r->program = glCreateProgram();
    glAttachShader(r->program, r->vertexShader);
    glAttachShader(r->program, r->fragmentShader);
    glLinkProgram(r->program);
    GLint status = kUnset, logLength = kUnset;
    GLchar log[kLogSize] = {};
    glGetProgramiv(r->program, GL_LINK_STATUS, &status);
    glGetProgramiv(r->program, GL_INFO_LOG_LENGTH, &logLength);
    std::printf("Link Status %d Info Log Length %d\n", status, logLength);
    glGetProgramInfoLog(r->program, kLogSize - 1, nullptr, log);
    std::printf("Error Message: %s\n", log);

    const GLuint p = r->program;
    // Locations are fixed by linking, so they are read after glLinkProgram. A name the linker
    // dropped as unused gives -1, and GL ignores a glUniform call on -1.
    r->uniformViewportWidPos = glGetUniformLocation(p, "viewportWid");
    r->uniformViewportHeiPos = glGetUniformLocation(p, "viewportHei");
    r->uniformWindowCoordPos = glGetUniformLocation(p, "windowCoord");
    r->uniformProjectionPos = glGetUniformLocation(p, "projection");
    r->uniformModelViewPos = glGetUniformLocation(p, "modelView");
    r->uniformColorPos = glGetUniformLocation(p, "color");
    r->uniformTexturePos = glGetUniformLocation(p, "texture");
    r->uniformViewportOriginPos = glGetUniformLocation(p, "viewportOrigin");
    r->attribVertexPos = glGetAttribLocation(p, "vertex");
    r->attribPixelOffsetPos = glGetAttribLocation(p, "pixelOffset");
    r->attribTexCoordPos = glGetAttribLocation(p, "texCoord");
    r->attribTexCoordRangePos = glGetAttribLocation(p, "texCoordRange");
    std::printf("Verify locations\n");
    std::printf("uniformViewportWidPos: %d\n", r->uniformViewportWidPos);
    std::printf("uniformViewportHeiPos: %d\n", r->uniformViewportHeiPos);
    std::printf("uniformWindowCoordPos: %d\n", r->uniformWindowCoordPos);
    std::printf("uniformProjectionPos: %d\n", r->uniformProjectionPos);
    std::printf("uniformModelViewPos: %d\n", r->uniformModelViewPos);
    std::printf("uniformColorPos: %d\n", r->uniformColorPos);
    std::printf("uniformTexturePos: %d\n", r->uniformTexturePos);
    std::printf("uniformViewportOriginPos: %d\n", r->uniformViewportOriginPos);
    std::printf("attribVertexPos: %d\n", r->attribVertexPos);
    std::printf("attribPixelOffsetPos: %d\n", r->attribPixelOffsetPos);
    std::printf("attribTexCoordPos: %d\n", r->attribTexCoordPos);
    std::printf("attribTexCoordRangePos: %d\n", r->attribTexCoordRangePos);

    glGenTextures(1, &r->atlasTexture);
    // No glyph set has a 0 x 0 cell, so the selection below cannot take its early return and the
    // first atlas gets built.
    r->cellWidth = 0;
    r->cellHeight = 0;
    VekFontSelectHeight(r, kInitialHeight);

    // glUniform calls write to the current program, so this one is made current for the defaults
    // and the caller's program is put back at the end.
    const GLuint previous = VekCurrentProgram();
    glUseProgram(r->program);
    VekSetIdentityMatrix(r->uniformModelViewPos);
    VekSetIdentityMatrix(r->uniformProjectionPos);
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glUniform4fv(r->uniformColorPos, 1, white);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    r->viewportWidth = viewport[2];
    r->viewportHeight = viewport[3];
    glUniform1f(r->uniformViewportWidPos, static_cast<GLfloat>(r->viewportWidth));
    glUniform1f(r->uniformViewportHeiPos, static_cast<GLfloat>(r->viewportHeight));
    // Window coordinates are the default. The remembered mode must change together with the
    // uniform, or VekFontDrawString would skip an update it needs.
    glUniform1i(r->uniformWindowCoordPos, 1);
    r->windowCoordMode = 1;
    // With origin 0 the shader measures y down from the top: in a viewport 600 high, y = 150 gives
    // 1 - 300/600 = 0.5.
    glUniform1i(r->uniformViewportOriginPos, 0);
    // Sampler value 0 means texture unit 0, the unit VekFontDrawString binds the atlas to.
    glUniform1i(r->uniformTexturePos, 0);
    r->viewportOrigin = 0;
    glUseProgram(previous);
    return r;
}

void VekDeleteBitmapFontRenderer(BitmapFontRenderer* r) {
    if (!r) return;
    glDeleteProgram(r->program);
    glDeleteShader(r->vertexShader);
    glDeleteShader(r->fragmentShader);
    glDeleteTextures(1, &r->atlasTexture);
    delete r;
}

// Works whether or not the renderer is active, since it touches texture state and no uniforms.
void VekFontSelectHeight(BitmapFontRenderer* r, int height) {
    if (!r) return;
    const VekGlyphSet& set = VekGlyphSetForHeight(height);
    // Different heights may lead to the same set; comparing cells rather than heights avoids a
    // needless rebuild.
    if (set.cellWidth == r->cellWidth && set.cellHeight == r->cellHeight) return;

    // VekBuildAtlasImage works out its size from the same cell and glyph count. The two must
    // agree, because glTexImage2D reads width * height * 4 bytes from the image.
    const VekAtlasLayout layout = VekAtlasLayoutFor(set.cellWidth, set.cellHeight, VekWideGlyphCount());
    const std::vector<std::uint8_t> image = VekBuildAtlasImage(set);
    r->atlasWidth = layout.width;
    r->atlasHeight = layout.height;
    r->cellWidth = set.cellWidth;
    r->cellHeight = set.cellHeight;

    // The active unit and the binding of unit 0 are saved, then restored in reverse order, so a
    // change of height leaves the caller's texture state as it was.
    GLint previousUnit = GL_TEXTURE0, previousTexture = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glBindTexture(GL_TEXTURE_2D, r->atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Nearest filtering keeps texels at exactly lit or unlit and stops neighbouring cells from
    // blending in. It also needs no mipmaps, which the default minifying filter would require.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, layout.width, layout.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glActiveTexture(static_cast<GLenum>(previousUnit));
    ++r->atlasBuilds;
}

// The caller keeps the returned program and makes it current again after VekFontDeactivate, which
// does not do so itself. A null renderer also yields the current program, so the same restore
// works.
GLuint VekFontActivate(BitmapFontRenderer* r) {
    const GLuint previous = VekCurrentProgram();
    if (!r) return previous;
    // A second activation only warns; the program and arrays are set again. There is no nesting
    // count, so one deactivation ends both.
    if (r->activated) std::printf("Warning!  Bitmap font renderer is already activated.\n");
    glUseProgram(r->program);
    SetAttributeArrays(r, true);
    r->activated = 1;
    return previous;
}

void VekFontDeactivate(BitmapFontRenderer* r) {
    if (!r) return;
    SetAttributeArrays(r, false);
    r->activated = 0;
}

void VekFontSetColor(BitmapFontRenderer* r, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha) {
    if (!r) return;
    // Maps 0..255 to 0..1, so 255 gives exactly 1.0. The colour applies to later draws and not to
    // strings already drawn.
    const GLfloat color[4] = {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
    glUniform4fv(r->uniformColorPos, 1, color);
}

void VekFontSetViewportSize(BitmapFontRenderer* r, int width, int height) {
    // If another program were current, the new size would be remembered here without reaching the
    // font program, and later calls with that size would be skipped.
    if (!r || (width == r->viewportWidth && height == r->viewportHeight)) return;
    glUniform1f(r->uniformViewportWidPos, static_cast<GLfloat>(width));
    glUniform1f(r->uniformViewportHeiPos, static_cast<GLfloat>(height));
    r->viewportWidth = width;
    r->viewportHeight = height;
}

void VekFontDrawString(BitmapFontRenderer* r, int x, int y, const char* text) {
    if (!r || !text) return;
    // Sent only when something else changed the mode since creation or the last draw.
    if (r->windowCoordMode != 1) {
        glUniform1i(r->uniformWindowCoordPos, 1);
        r->windowCoordMode = 1;
    }
    // A failed program has no attributes; its arrays would point anywhere.
    if (r->attribVertexPos < 0 || r->attribPixelOffsetPos < 0 || r->attribTexCoordPos < 0 ||
        r->attribTexCoordRangePos < 0)
        return;
    // Unlike VekFontSelectHeight, this leaves unit 0 active and the atlas bound afterwards.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r->atlasTexture);
    // These are client memory addresses, so no buffer may be bound to GL_ARRAY_BUFFER; GL would
    // take them as offsets into it. Stride 0 means tightly packed, and one setup serves every
    // batch because the arrays stay in place.
    glVertexAttribPointer(static_cast<GLuint>(r->attribVertexPos), 3, GL_FLOAT, GL_FALSE, 0, r->positions);
    glVertexAttribPointer(static_cast<GLuint>(r->attribPixelOffsetPos), 2, GL_FLOAT, GL_FALSE, 0,
                          r->pixelOffsets);
    glVertexAttribPointer(static_cast<GLuint>(r->attribTexCoordPos), 2, GL_FLOAT, GL_FALSE, 0, r->texCoords);
    glVertexAttribPointer(static_cast<GLuint>(r->attribTexCoordRangePos), 4, GL_FLOAT, GL_FALSE, 0,
                          r->texCoordRanges);

    const int w = r->cellWidth, h = r->cellHeight;
    const std::string_view line(text);
    // px and py are the pen position relative to (x, y); batched counts the glyphs waiting in the
    // arrays.
    int px = 0, py = 0, batched = 0;
    for (std::size_t at = 0; at < line.size();) {
        // The loop has no step of its own: this call must move at past the character it decodes.
        const char32_t c = VekNextCharacter(line, at);
        // A gx of -1 marks a character with nothing to draw, such as a space.
        int gx = -1, gy = 0, gw = w;
        if (c == '\n') {
            // Offsets grow upward while y grows downward, so the next line lies at a smaller py.
            py -= h;
            px = 0;
            continue;
        }
        if (c == '\t') {
            // A fixed advance, not a tab stop: after one 12-pixel character a tab moves px from 12
            // to 60.
            px += kTabCells * w;
            continue;
        }
        if (c >= '!' && c <= '~') {
            VekAtlasCellOrigin(static_cast<int>(c), w, h, &gx, &gy);
        } else if (const int index = VekWideGlyphIndex(c); index >= 0) {
            VekAtlasWideOrigin(index, w, h, &gx, &gy);
            gw = 2 * w;
        }
        if (gx >= 0) {
            AppendGlyph(r, batched++, gx, gy, gw, x, y, px, py);
            // Drawing as soon as the last slot fills keeps the next AppendGlyph inside the arrays.
            // A string of 70 visible glyphs makes batches of 32, 32 and 6.
            if (batched == kVekFontBatchGlyphs) {
                DrawBatch(r, batched);
                batched = 0;
            }
        }
        // The advance happens for undrawn characters too, so a missing glyph leaves a gap and the
        // rest of the line stays aligned.
        px += VekCharacterCells(c) * w;
    }
    if (batched > 0) DrawBatch(r, batched);
}

// The 1 for a null renderer lets callers divide by the cell size.
int VekFontCellWidth(const BitmapFontRenderer* r) {
    return r ? r->cellWidth : 1;
}

int VekFontCellHeight(const BitmapFontRenderer* r) {
    return r ? r->cellHeight : 1;
}
