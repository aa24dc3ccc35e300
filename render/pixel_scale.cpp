/*
 * Copies the frame just drawn out of the framebuffer into a texture, then draws it back as one
 * enlarged quad through the fixed-function pipeline. The texture and its size are kept between
 * calls, so storage is allocated anew only when the frame size changes. Both functions need the
 * rendering context current.
 */
#include "render/pixel_scale.h"

#include "render/vek_gl.h"

namespace {

GLuint g_texture = 0;
int g_textureWidth = 0;
int g_textureHeight = 0;

}  // namespace

void VekScaleUpFrame(int width, int height, int factor, int drawableWidth, int drawableHeight) {
    if (factor <= 1 || width <= 0 || height <= 0) return;
    glActiveTexture(GL_TEXTURE0);
    if (g_texture == 0) glGenTextures(1, &g_texture);
    glBindTexture(GL_TEXTURE_2D, g_texture);
    // A new texture also comes through here, as its recorded size is 0 x 0. GL's default minifying
    // filter expects mipmaps, which this texture lacks, so the filter must be set before it can be
    // drawn.
    if (width != g_textureWidth || height != g_textureHeight) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, width, height, 0);
        g_textureWidth = width;
        g_textureHeight = height;
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    }

    glViewport(0, 0, drawableWidth, drawableHeight);
    // The copy has to be finished by now, since this wipes the frame it was taken from.
    glClear(GL_COLOR_BUFFER_BIT);
    // Without a program the matrix stacks and the texture environment below take effect.
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, drawableWidth, 0.0, drawableHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // Window pixel (x, y)'s centre samples texel ((x + 0.5) / factor): every
    // pixel of a factor x factor block the same texel, never a tie.
    const auto right = static_cast<GLfloat>(width * factor);
    const auto top = static_cast<GLfloat>(drawableHeight);
    // A 320 x 200 frame at factor 2 in a 700 x 500 drawable gives right 640, top 500 and bottom
    // 100.
    const auto bottom = static_cast<GLfloat>(drawableHeight - height * factor);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, bottom);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(right, bottom);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(right, top);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, top);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void VekReleaseScaleUp() {
    if (g_texture != 0) glDeleteTextures(1, &g_texture);
    // Zeroing name and size makes the next scaled frame create and allocate a texture again.
    g_texture = 0;
    g_textureWidth = 0;
    g_textureHeight = 0;
}
