/*
 * Puts the current OpenGL context into a pixel-addressed 2D state and clears it.
 */
#include "window/tavn_gl_defaults.h"

#include <GL/gl.h>

void TavnApply2DDefaults(int width, int height) {
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClearDepth(1.0);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Width and height must be above 1: glOrtho rejects equal opposite planes.
    glOrtho(0.0, static_cast<double>(width - 1), static_cast<double>(height - 1), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_FLAT);
    glPointSize(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3ub(0, 0, 0);
}
