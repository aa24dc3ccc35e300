#pragma once

// UTF-8 text in window pixel coordinates from the built-in glyph sets: the
// printable ASCII glyphs and the double-width ones live in one texture (the atlas) and each character is one
// triangle whose fragments outside its cell are discarded. Calling order for
// a label: activate, set colour, draw strings, deactivate. Drawing, the
// viewport size, activation and deactivation accept a null renderer and then
// do nothing; the cell size queries then return 1.

#include <cstdint>

#include "render/vek_gl.h"

inline constexpr int kVekFontBatchGlyphs = 32;
inline constexpr int kVekFontBatchVertices = 3 * kVekFontBatchGlyphs;

struct BitmapFontRenderer {
    int activated = 0;
    int atlasWidth = 0;
    int atlasHeight = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int windowCoordMode = 0;  // value last sent as windowCoord
    int viewportWidth = 0;
    int viewportHeight = 0;
    int viewportOrigin = 0;
    GLfloat positions[kVekFontBatchVertices * 3] = {};
    GLfloat texCoords[kVekFontBatchVertices * 2] = {};
    GLfloat texCoordRanges[kVekFontBatchVertices * 4] = {};
    GLfloat pixelOffsets[kVekFontBatchVertices * 2] = {};
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLint uniformViewportWidPos = -1;
    GLint uniformViewportHeiPos = -1;
    GLint uniformWindowCoordPos = -1;
    GLint uniformProjectionPos = -1;
    GLint uniformModelViewPos = -1;
    GLint uniformColorPos = -1;
    GLint uniformTexturePos = -1;
    GLint uniformViewportOriginPos = -1;
    GLint attribVertexPos = -1;
    GLint attribPixelOffsetPos = -1;
    GLint attribTexCoordPos = -1;
    GLint attribTexCoordRangePos = -1;
    GLuint atlasTexture = 0;
    // Counters for tests and diagnostics.
    int atlasBuilds = 0;
    int batchesDrawn = 0;
};

// Compiles and links the font program (printing its status lines), builds the
// atlas of the 12 x 16 set and sets the program's defaults.
BitmapFontRenderer* VekCreateBitmapFontRenderer();

// Deletes the program, both shaders and the atlas texture, then the renderer.
void VekDeleteBitmapFontRenderer(BitmapFontRenderer* renderer);

// Selects the glyph set for a text height; rebuilds the atlas (same texture
// name) only when the cell size changes.
void VekFontSelectHeight(BitmapFontRenderer* renderer, int height);

// Returns the program current before.
GLuint VekFontActivate(BitmapFontRenderer* renderer);
void VekFontDeactivate(BitmapFontRenderer* renderer);

// The following calls need the renderer active.
void VekFontSetColor(BitmapFontRenderer* renderer, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha);
void VekFontSetViewportSize(BitmapFontRenderer* renderer, int width, int height);

// Draws text with the bottom-left corner of the first cell at window pixel
// (x, y), y growing downward; a newline starts a new line one cell lower at
// x, a tab advances four cells; a character beyond ASCII takes two cells
// (drawn when it has a double-width glyph), any other one cell.
void VekFontDrawString(BitmapFontRenderer* renderer, int x, int y, const char* text);

int VekFontCellWidth(const BitmapFontRenderer* renderer);
int VekFontCellHeight(const BitmapFontRenderer* renderer);

// The shared renderer (see renderer_set.h).
BitmapFontRenderer* VekFontRendererInstance();
