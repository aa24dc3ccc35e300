#pragma once

// Shader program building for the renderer library: every source is a list of
// pieces (one line each, ending in a newline) given as a count and an array.

#include <string>

#include "render/vek_gl.h"

// The number of pieces in an array of source pieces.
template <typename T, int N>
constexpr int VekPieceCount(T (&)[N]) {
    return N;
}

// The program object in use now, so a renderer can put it back afterwards.
GLuint VekCurrentProgram();

// The line the builder puts in front of every source it compiles.
inline constexpr const char* kVekVersionLine = "#version 120\n";

// The pieces every vertex and fragment source of the library begins with (the
// bitmap font renderer's excepted): the VEKGLSL_ constants, an empty line, the
// LOWP, MIDP and HIGHP precision macros, two empty lines. As a macro, so that
// a source can be one array of literals.
#define VEK_GLSL_HEADER_PIECES                                                                               \
    "#define VEKGLSL_TEX_TYPE_NONE 0\n", "#define VEKGLSL_TEX_TYPE_TILING 1\n",                              \
        "#define VEKGLSL_TEX_TYPE_BILLBOARD 2\n", "#define VEKGLSL_TEX_TYPE_3DTILING 3\n",                   \
        "#define VEKGLSL_TEX_TYPE_ATTRIBUTE 4\n", "#define VEKGLSL_TEX_BILLBOARD_PERS 0\n",                  \
        "#define VEKGLSL_TEX_BILLBOARD_ORTHO 1\n", "#define VEKGLSL_TEX_WRAP_CUTOFF 0\n",                    \
        "#define VEKGLSL_TEX_WRAP_REPEAT 1\n", "#define VEKGLSL_POINTSPRITE_CLIPPING_NONE 0\n",              \
        "#define VEKGLSL_POINTSPRITE_CLIPPING_CIRCLE 1\n",                                                   \
        "#define VEKGLSL_BILLBOARD_CLIPPING_NONE VEKGLSL_POINTSPRITE_CLIPPING_NONE\n",                       \
        "#define VEKGLSL_BILLBOARD_CLIPPING_CIRCLE VEKGLSL_POINTSPRITE_CLIPPING_CIRCLE\n",                   \
        "#define VEKGLSL_MARKER_TYPE_PLAIN 0\n", "#define VEKGLSL_MARKER_TYPE_CIRCLE 1\n",                   \
        "#define VEKGLSL_MARKER_TYPE_RECT 2\n", "#define VEKGLSL_MARKER_TYPE_STAR 3\n",                      \
        "#define VEKGLSL_MARKER_TYPE_EMPTY_RECT 4\n", "#define VEKGLSL_MARKER_TYPE_EMPTY_CIRCLE 5\n",        \
        "#define VEKGLSL_MARKER_TYPE_EMPTY_STAR 6\n", "#define VEKGLSL_MAX_NUM_LIGHT 8\n",                   \
        "#define VEKGLSL_POINTSPRITE_SIZE_IN_PIXEL 0\n", "#define VEKGLSL_POINTSPRITE_SIZE_IN_3DSPACE 1\n",  \
        "#define VEKGLSL_RENDERER_TYPE_NONE 0\n", "#define VEKGLSL_RENDERER_TYPE_PLAIN2D 1\n",               \
        "#define VEKGLSL_RENDERER_TYPE_MARKER2D 2\n", "#define VEKGLSL_RENDERER_TYPE_POINTSPRITE2D 3\n",     \
        "#define VEKGLSL_RENDERER_TYPE_PLAIN3D 10\n", "#define VEKGLSL_RENDERER_TYPE_SHADED3D 11\n",         \
        "#define VEKGLSL_RENDERER_TYPE_FLASH 12\n", "#define VEKGLSL_RENDERER_TYPE_MARKER3D 13\n",           \
        "#define VEKGLSL_RENDERER_TYPE_POINTSPRITE3D 14\n", "#define VEKGLSL_SHADOWMAP_MAX_NUM_TEXTURE 3\n", \
        "#define VEKGLSL_SHADOWMAP_NONE 0\n", "#define VEKGLSL_SHADOWMAP_USE 1\n",                           \
        "#define VEKGLSL_SHADOWMAP_DEBUG 2\n", "\n", "#ifdef GL_ES\n", "#define LOWP lowp\n",                \
        "#define MIDP mediump\n", "#define HIGHP highp\n", "#else\n", "#define LOWP\n", "#define MIDP\n",    \
        "#define HIGHP\n", "#endif\n", "\n", "\n"

// All pieces of the first list, then all of the second, as one text. Null
// pieces and negative counts count as nothing.
std::string VekJoinSources(int count1, const char* const* pieces1, int count2, const char* const* pieces2);

// Compiles both shaders from their pieces (the version line is put in front),
// binds the attributes the vertex pieces declare ("vertex" to 0; "texCoord",
// "color" and "colorIn" to 1, 2, ... in order of appearance), attaches both
// shaders and links. Prints the status values, the driver's logs and, for a
// shader that failed, its numbered listing. 1 when both compiled and the
// program linked, else 0; nothing is deleted either way.
int VekBuildProgram(GLuint program, GLuint vertexShader, int vertexCount, const char* const* vertexPieces,
                    GLuint fragmentShader, int fragmentCount, const char* const* fragmentPieces);

// The uniform's (attribute's) location. A missing one is reported on standard
// error with the caller's name and counted in *errorCount when given.
GLint VekFindUniform(int* errorCount, const char* caller, GLuint program, const char* name);
GLint VekFindAttribute(int* errorCount, const char* caller, GLuint program, const char* name);

// Sets the 4 x 4 matrix uniform of the program in use to the identity.
void VekSetIdentityMatrix(GLint location);

// 4 x 4 column-major float matrices.
void VekIdentityMatrix4(float m[16]);
void VekCopyMatrix4(float to[16], const float from[16]);
