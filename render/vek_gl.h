#pragma once

// Vek* is the prefix of the renderer library (render/), VEKGLSL_ of its GLSL macros.
// OpenGL for the renderer library: the platform's OpenGL 1.1 header, and the
// OpenGL 2.0 functions under their GL names, fetched at run time from the
// current rendering context through a loader. Each call of an entry point
// that cannot be fetched prints "Function <name> unavailable." (glActiveTexture
// stays silent), does nothing and returns the value given below; the fetch is
// tried again on the next call.

// Include this header in place of <GL/gl.h>. The platform header may declare
// glActiveTexture as a library export; the renderer library's own entry point
// replaces it.
#define glActiveTexture VekPlatformActiveTextureUnused
#include <GL/gl.h>
#undef glActiveTexture
#ifdef _WIN32
#include <GL/glext.h>
#endif

// Address of a GL function of the current context by its GL name, or null.
using VekGLLoader = void* (*)(const char* name);

// Installs the loader the entry points fetch through (null: nothing can be
// fetched) and forgets every function fetched before. The default loader asks
// the window framework's current context.
void VekSetGLLoader(VekGLLoader loader);

// The default loader; null when the build has no window framework.
VekGLLoader VekDefaultGLLoader();

void glActiveTexture(GLenum texture);
void glAttachShader(GLuint program, GLuint shader);
void glBindAttribLocation(GLuint program, GLuint index, const GLchar* name);
void glCompileShader(GLuint shader);
GLuint glCreateProgram();            // unavailable: 0
GLuint glCreateShader(GLenum type);  // unavailable: all bits set
void glDeleteProgram(GLuint program);
void glDeleteShader(GLuint shader);
void glDisableVertexAttribArray(GLuint index);
void glEnableVertexAttribArray(GLuint index);
GLint glGetAttribLocation(GLuint program, const GLchar* name);  // unavailable: -1
void glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog);
void glGetProgramiv(GLuint program, GLenum pname, GLint* params);
void glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog);
void glGetShaderiv(GLuint shader, GLenum pname, GLint* params);
GLint glGetUniformLocation(GLuint program, const GLchar* name);  // unavailable: -1
void glLinkProgram(GLuint program);
void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length);
void glUniform1f(GLint location, GLfloat v0);
void glUniform1fv(GLint location, GLsizei count, const GLfloat* value);
void glUniform1i(GLint location, GLint v0);
void glUniform1iv(GLint location, GLsizei count, const GLint* value);
void glUniform2fv(GLint location, GLsizei count, const GLfloat* value);
void glUniform3fv(GLint location, GLsizei count, const GLfloat* value);
void glUniform4fv(GLint location, GLsizei count, const GLfloat* value);
void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);
void glUseProgram(GLuint program);
void glVertexAttrib4fv(GLuint index, const GLfloat* v);
void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                           const void* pointer);
