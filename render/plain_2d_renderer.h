#pragma once

// Flat-coloured 2D primitives in window pixel coordinates. Calling order:
// activate, use window coordinates, any number of (set colour, draw) pairs,
// deactivate. Every operation accepts a null renderer and then does nothing.

#include "render/vek_gl.h"

struct Plain2DRenderer {
    int activated = 0;
    int colorArrayEnabled = 0;  // the colorIn array is enabled
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLint transformPos = -1;
    float transform[16] = {};  // column-major
    GLint useTexturePos = -1;
    GLint textureIdentPos = -1;
    float color[4] = {};
    GLint vertexPos = -1;
    GLint colorInPos = -1;
    GLint pointSizePos = -1;
    GLint texCoordPos = -1;
};

// Builds the program (a failed build still gives a renderer) and reports the
// locations it found; null only when memory runs out.
Plain2DRenderer* VekCreatePlain2DRenderer();

// Makes the renderer's program current and enables the vertex and colour
// arrays; returns the program that was current before.
GLuint VekPlain2DActivate(Plain2DRenderer* renderer);

// Vertex coordinates become pixels of the current viewport; with
// topLeftOrigin set, y grows downward from the top edge.
void VekPlain2DUseWindowCoordinates(Plain2DRenderer* renderer, int topLeftOrigin);

// The colour (0..1 each) of the following draws.
void VekPlain2DSetColor(Plain2DRenderer* renderer, float red, float green, float blue, float alpha);

// Draws count vertices of 2 floats each (x, y) in the set colour.
void VekPlain2DDrawArrays(Plain2DRenderer* renderer, GLenum mode, GLsizei count, const GLfloat* vertices);

// Disables the attribute arrays; the previous program stays not current.
void VekPlain2DDeactivate(Plain2DRenderer* renderer);

// The shared renderer (see renderer_set.h).
Plain2DRenderer* VekPlain2DInstance();
