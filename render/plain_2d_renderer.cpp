/*
 * Draws single-coloured 2D shapes from plain float arrays through one small shader program.
 * Creation builds the program and caches its locations. Activation makes it current, and the
 * projection and draw calls that follow depend on that, because uniforms go to whichever program
 * is in use. The colour stays in the renderer until a draw hands it to GL as one constant
 * attribute value for all vertices. Activation, drawing and deactivation share colorArrayEnabled
 * to know whether the colour array still has to be switched off.
 */
#include "render/plain_2d_renderer.h"

#include <cstdio>
#include <new>

#include "render/vek_program.h"

namespace {

// VekBuildProgram scans these pieces for attribute declarations and finds one name per piece, so
// each declaration needs a piece of its own. "vertex" gets location 0 and "colorIn" gets 1; the
// other two are placed by the linker.
const char* const kVertexPieces[] = {
    VEK_GLSL_HEADER_PIECES,
    "uniform HIGHP mat4 transform;\n",
    "attribute LOWP vec2 vertex;\n",
    "attribute MIDP vec2 texCoordIn;\n",
    "attribute LOWP vec4 colorIn;\n",
    "attribute MIDP float pointSizeIn;\n",
    "varying LOWP vec4 colorOut;\n",
    "varying MIDP vec2 texCoordOut;\n",
    "void main()\n",
    "{\n",
    "    gl_Position=transform*vec4(vertex,0.0,1.0);\n",
    "    colorOut=colorIn;\n",
    "    texCoordOut=texCoordIn;\n",
    "    gl_PointSize=pointSizeIn;\n",
    "}\n",
};

// useTexture weighs the texel against white: at 0 texColor is (1,1,1,1) and the output is the
// plain vertex colour, at 1 it is the texel times that colour.
const char* const kFragmentPieces[] = {
    VEK_GLSL_HEADER_PIECES,
    "uniform HIGHP mat4 transform;\n",
    "uniform LOWP float useTexture;\n",
    "uniform sampler2D textureIdent;\n",
    "varying LOWP vec4 colorOut;\n",
    "varying MIDP vec2 texCoordOut;\n",
    "void main()\n",
    "{\n",
    "    LOWP vec4 texColor=texture2D(textureIdent,texCoordOut)*useTexture+vec4(1,1,1,1)*(1.0-useTexture);\n",
    "    gl_FragColor=colorOut*texColor;\n",
    "}\n",
};

}  // namespace

Plain2DRenderer* VekCreatePlain2DRenderer() {
    auto* r = new (std::nothrow) Plain2DRenderer;
    if (!r) return nullptr;
    r->vertexShader = glCreateShader(GL_VERTEX_SHADER);
    r->fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    r->program = glCreateProgram();
    VekBuildProgram(r->program, r->vertexShader, VekPieceCount(kVertexPieces), kVertexPieces,
                    r->fragmentShader, VekPieceCount(kFragmentPieces), kFragmentPieces);

    // Locations are fixed by linking, so these queries have to follow VekBuildProgram.
    r->transformPos = glGetUniformLocation(r->program, "transform");
    r->useTexturePos = glGetUniformLocation(r->program, "useTexture");
    r->textureIdentPos = glGetUniformLocation(r->program, "textureIdent");
    r->vertexPos = glGetAttribLocation(r->program, "vertex");
    r->colorInPos = glGetAttribLocation(r->program, "colorIn");
    r->pointSizePos = glGetAttribLocation(r->program, "pointSizeIn");
    r->texCoordPos = glGetAttribLocation(r->program, "texCoordIn");
    std::printf("Verify locations\n");
    std::printf("transformPos: %d\n", r->transformPos);
    std::printf("useTexturePos: %d\n", r->useTexturePos);
    std::printf("textureIdentPos: %d\n", r->textureIdentPos);
    std::printf("vertexPos: %d\n", r->vertexPos);
    std::printf("colorInPos: %d\n", r->colorInPos);
    std::printf("pointSizePos: %d\n", r->pointSizePos);
    std::printf("texCoordPos: %d\n", r->texCoordPos);

    // A uniform can only be set on the program in use, so this one is made current briefly and the
    // caller's is put back.
    const GLuint previous = VekCurrentProgram();
    glUseProgram(r->program);
    VekSetIdentityMatrix(r->transformPos);
    VekIdentityMatrix4(r->transform);
    glUseProgram(previous);
    return r;
}

GLuint VekPlain2DActivate(Plain2DRenderer* r) {
    const GLuint previous = VekCurrentProgram();
    if (!r) return previous;
    if (r->activated) {
        std::printf(
            "Warning!!!! A Plain2DRenderer is activated again without being de-activated after last "
            "use!!!!\n");
    }
    glUseProgram(r->program);
    glEnableVertexAttribArray(static_cast<GLuint>(r->vertexPos));
    glEnableVertexAttribArray(static_cast<GLuint>(r->colorInPos));
    // No colour pointer is set here. The first draw must turn this array off, or GL would fetch
    // colours from it instead of using the constant value.
    r->colorArrayEnabled = 1;
    r->activated = 1;
    return previous;
}

// Needs the renderer's program to be current. The viewport is read once, so call this again after
// the viewport changes.
void VekPlain2DUseWindowCoordinates(Plain2DRenderer* r, int topLeftOrigin) {
    if (!r) return;
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A zero-sized viewport counts as 1 pixel, which keeps the divisions below finite.
    const float w = viewport[2] > 0 ? static_cast<float>(viewport[2]) : 1.0f;
    const float h = viewport[3] > 0 ? static_cast<float>(viewport[3]) : 1.0f;
    // A shift of 3/8 pixel (right, and away from the origin edge) keeps
    // whole coordinates off pixel boundaries: a line along x = 0 then lies in
    // the leftmost pixel column instead of on the viewport's edge, where
    // rasterisers may drop it, and no fill or line depends on how the GL breaks
    // ties. Filled shapes cover the same pixels as without the shift.
    float m[16] = {};
    // For w = 800, x = 0 maps to -1 + 0.75/800, which the viewport turns into pixel position
    // 0.375. For h = 600 with a top-left origin, y = 0 lands at 599.625 from the bottom, 0.375
    // below the top edge.
    m[0] = 2.0f / w;
    m[5] = topLeftOrigin ? -2.0f / h : 2.0f / h;
    m[10] = 1.0f;
    m[12] = -1.0f + 0.75f / w;
    m[13] = topLeftOrigin ? 1.0f - 0.75f / h : -1.0f + 0.75f / h;
    m[15] = 1.0f;
    glUniformMatrix4fv(r->transformPos, 1, GL_FALSE, m);
    VekCopyMatrix4(r->transform, m);
}

void VekPlain2DSetColor(Plain2DRenderer* r, float red, float green, float blue, float alpha) {
    if (!r) return;
    r->color[0] = red;
    r->color[1] = green;
    r->color[2] = blue;
    r->color[3] = alpha;
}

void VekPlain2DDrawArrays(Plain2DRenderer* r, GLenum mode, GLsizei count, const GLfloat* vertices) {
    // Without a vertex attribute (failed program) the GL could read an array
    // left behind by another renderer.
    if (!r || !vertices || count <= 0 || r->vertexPos < 0) return;
    if (r->colorArrayEnabled) {
        glDisableVertexAttribArray(static_cast<GLuint>(r->colorInPos));
        r->colorArrayEnabled = 0;
    }
    glDisableVertexAttribArray(static_cast<GLuint>(r->texCoordPos));
    glUniform1f(r->useTexturePos, 0.0f);
    glVertexAttrib4fv(static_cast<GLuint>(r->colorInPos), r->color);
    // Stride 0 means tightly packed x, y pairs, so the array must hold 2 * count floats and stay
    // valid until glDrawArrays returns.
    glVertexAttribPointer(static_cast<GLuint>(r->vertexPos), 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(mode, 0, count);
}

void VekPlain2DDeactivate(Plain2DRenderer* r) {
    if (!r) return;
    glDisableVertexAttribArray(static_cast<GLuint>(r->vertexPos));
    // The colour array is still on only if nothing was drawn since activation.
    if (r->colorArrayEnabled) glDisableVertexAttribArray(static_cast<GLuint>(r->colorInPos));
    r->activated = 0;
    r->colorArrayEnabled = 0;
}
