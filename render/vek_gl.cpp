/*
 * Provides OpenGL 2.0 functions as ordinary functions that find the driver's address when first
 * called. Each wrapper passes its Entry value to Fetch, which returns the address cached in
 * g_slots or asks the loader for it, and the wrapper then calls through that address. A context
 * able to supply the functions must therefore be current when a wrapper is first used. Installing
 * a loader with VekSetGLLoader empties the cache, so later calls fetch afresh.
 */
#include "render/vek_gl.h"

#include <cstdio>

namespace {

// These values index g_slots, so a new entry goes at the same position in both lists. If they fall
// out of step, a wrapper calls a different GL function through the wrong signature. kEntryCount
// stays last because it sizes the table.
enum Entry {
    kActiveTexture,
    kAttachShader,
    kBindAttribLocation,
    kCompileShader,
    kCreateProgram,
    kCreateShader,
    kDeleteProgram,
    kDeleteShader,
    kDisableVertexAttribArray,
    kEnableVertexAttribArray,
    kGetAttribLocation,
    kGetProgramInfoLog,
    kGetProgramiv,
    kGetShaderInfoLog,
    kGetShaderiv,
    kGetUniformLocation,
    kLinkProgram,
    kShaderSource,
    kUniform1f,
    kUniform1fv,
    kUniform1i,
    kUniform1iv,
    kUniform2fv,
    kUniform3fv,
    kUniform4fv,
    kUniformMatrix4fv,
    kUseProgram,
    kVertexAttrib4fv,
    kVertexAttribPointer,
    kEntryCount
};

// The name is both what the loader is asked for and what the message prints. A null proc means not
// fetched yet or not found; Fetch treats the two alike.
struct Slot {
    const char* name;
    bool silent;  // no message when unavailable
    void* proc;
};

// Row order follows Entry: kCreateProgram is 4, and the row at index 4 is glCreateProgram.
Slot g_slots[kEntryCount] = {
    {"glActiveTexture", true, nullptr},
    {"glAttachShader", false, nullptr},
    {"glBindAttribLocation", false, nullptr},
    {"glCompileShader", false, nullptr},
    {"glCreateProgram", false, nullptr},
    {"glCreateShader", false, nullptr},
    {"glDeleteProgram", false, nullptr},
    {"glDeleteShader", false, nullptr},
    {"glDisableVertexAttribArray", false, nullptr},
    {"glEnableVertexAttribArray", false, nullptr},
    {"glGetAttribLocation", false, nullptr},
    {"glGetProgramInfoLog", false, nullptr},
    {"glGetProgramiv", false, nullptr},
    {"glGetShaderInfoLog", false, nullptr},
    {"glGetShaderiv", false, nullptr},
    {"glGetUniformLocation", false, nullptr},
    {"glLinkProgram", false, nullptr},
    {"glShaderSource", false, nullptr},
    {"glUniform1f", false, nullptr},
    {"glUniform1fv", false, nullptr},
    {"glUniform1i", false, nullptr},
    {"glUniform1iv", false, nullptr},
    {"glUniform2fv", false, nullptr},
    {"glUniform3fv", false, nullptr},
    {"glUniform4fv", false, nullptr},
    {"glUniformMatrix4fv", false, nullptr},
    {"glUseProgram", false, nullptr},
    {"glVertexAttrib4fv", false, nullptr},
    {"glVertexAttribPointer", false, nullptr},
};

// Null is a valid choice of loader, so it cannot also mean "not chosen yet"; the flag below tells
// the two apart.
VekGLLoader g_loader = nullptr;
bool g_loaderChosen = false;  // false until the default or an installed loader is in place

// The cached function, fetched first if need be; null (after the message)
// when the context does not have it.
template <typename Fn>
Fn Fetch(Entry e) {
    Slot& s = g_slots[e];
    // The default loader is looked up at the first fetch, not at start-up, so a loader installed
    // before any GL call takes its place entirely.
    if (!g_loaderChosen) {
        g_loader = VekDefaultGLLoader();
        g_loaderChosen = true;
    }
    // Only a found address is kept. A call made too early, before a context exists, does not spoil
    // the slot for later ones.
    if (!s.proc && g_loader) s.proc = g_loader(s.name);
    if (!s.proc) {
        if (!s.silent) std::printf("Function %s unavailable.\n", s.name);
        return nullptr;
    }
    // Nothing checks the cast: the type given by the wrapper has to match the GL function's
    // signature and calling convention exactly.
    return reinterpret_cast<Fn>(s.proc);
}

}  // namespace

void VekSetGLLoader(VekGLLoader loader) {
    g_loader = loader;
    g_loaderChosen = true;
    // Addresses from the previous loader must not be mixed with those of the new one. Installing
    // the same loader again also forces a refetch, for instance after a change of context.
    for (Slot& s : g_slots) s.proc = nullptr;
}

// Each entry point: the function type, the fetch, then the call.
#define VEK_GL_CALL(entry, ret, params, ...) \
    using Fn = ret(APIENTRY*) params;        \
    Fn fn = Fetch<Fn>(entry);                \
    if (fn) return fn(__VA_ARGS__)

void glActiveTexture(GLenum texture) {
    // The macro declares Fn and fn, so it fits once in a function body. When the fetch succeeds it
    // returns from the wrapper; otherwise control runs on to whatever follows it, which is the
    // fallback value in functions that return one.
    VEK_GL_CALL(kActiveTexture, void, (GLenum), texture);
}

void glAttachShader(GLuint program, GLuint shader) {
    VEK_GL_CALL(kAttachShader, void, (GLuint, GLuint), program, shader);
}

void glBindAttribLocation(GLuint program, GLuint index, const GLchar* name) {
    VEK_GL_CALL(kBindAttribLocation, void, (GLuint, GLuint, const GLchar*), program, index, name);
}

void glCompileShader(GLuint shader) {
    VEK_GL_CALL(kCompileShader, void, (GLuint), shader);
}

GLuint glCreateProgram() {
    VEK_GL_CALL(kCreateProgram, GLuint, ());
    // Zero is GL's own value for "no program".
    return 0;
}

GLuint glCreateShader(GLenum type) {
    VEK_GL_CALL(kCreateShader, GLuint, (GLenum), type);
    // This fallback is not 0, so comparing the result with 0 does not reveal a missing entry
    // point.
    return static_cast<GLuint>(-1);
}

void glDeleteProgram(GLuint program) {
    VEK_GL_CALL(kDeleteProgram, void, (GLuint), program);
}

void glDeleteShader(GLuint shader) {
    VEK_GL_CALL(kDeleteShader, void, (GLuint), shader);
}

void glDisableVertexAttribArray(GLuint index) {
    VEK_GL_CALL(kDisableVertexAttribArray, void, (GLuint), index);
}

void glEnableVertexAttribArray(GLuint index) {
    VEK_GL_CALL(kEnableVertexAttribArray, void, (GLuint), index);
}

GLint glGetAttribLocation(GLuint program, const GLchar* name) {
    VEK_GL_CALL(kGetAttribLocation, GLint, (GLuint, const GLchar*), program, name);
    // GL itself answers -1 for an unknown name, so callers handle a missing function and a missing
    // attribute the same way.
    return -1;
}

void glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    VEK_GL_CALL(kGetProgramInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*), program, bufSize, length,
                infoLog);
}

// When the function is unavailable *params is left untouched, so callers set it beforehand, as
// VekBuildProgram does with kUnset.
void glGetProgramiv(GLuint program, GLenum pname, GLint* params) {
    VEK_GL_CALL(kGetProgramiv, void, (GLuint, GLenum, GLint*), program, pname, params);
}

void glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    VEK_GL_CALL(kGetShaderInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*), shader, bufSize, length,
                infoLog);
}

void glGetShaderiv(GLuint shader, GLenum pname, GLint* params) {
    VEK_GL_CALL(kGetShaderiv, void, (GLuint, GLenum, GLint*), shader, pname, params);
}

GLint glGetUniformLocation(GLuint program, const GLchar* name) {
    VEK_GL_CALL(kGetUniformLocation, GLint, (GLuint, const GLchar*), program, name);
    return -1;
}

void glLinkProgram(GLuint program) {
    VEK_GL_CALL(kLinkProgram, void, (GLuint), program);
}

// A null length array tells GL that every string ends at its null character.
void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length) {
    VEK_GL_CALL(kShaderSource, void, (GLuint, GLsizei, const GLchar* const*, const GLint*), shader, count,
                string, length);
}

// Like the other uniform setters, this acts on the program in use, and GL ignores location -1
// without an error.
void glUniform1f(GLint location, GLfloat v0) {
    VEK_GL_CALL(kUniform1f, void, (GLint, GLfloat), location, v0);
}

void glUniform1fv(GLint location, GLsizei count, const GLfloat* value) {
    VEK_GL_CALL(kUniform1fv, void, (GLint, GLsizei, const GLfloat*), location, count, value);
}

void glUniform1i(GLint location, GLint v0) {
    VEK_GL_CALL(kUniform1i, void, (GLint, GLint), location, v0);
}

void glUniform1iv(GLint location, GLsizei count, const GLint* value) {
    VEK_GL_CALL(kUniform1iv, void, (GLint, GLsizei, const GLint*), location, count, value);
}

void glUniform2fv(GLint location, GLsizei count, const GLfloat* value) {
    VEK_GL_CALL(kUniform2fv, void, (GLint, GLsizei, const GLfloat*), location, count, value);
}

void glUniform3fv(GLint location, GLsizei count, const GLfloat* value) {
    VEK_GL_CALL(kUniform3fv, void, (GLint, GLsizei, const GLfloat*), location, count, value);
}

void glUniform4fv(GLint location, GLsizei count, const GLfloat* value) {
    VEK_GL_CALL(kUniform4fv, void, (GLint, GLsizei, const GLfloat*), location, count, value);
}

void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    VEK_GL_CALL(kUniformMatrix4fv, void, (GLint, GLsizei, GLboolean, const GLfloat*), location, count,
                transpose, value);
}

// When unavailable, the program in use stays as it was.
void glUseProgram(GLuint program) {
    VEK_GL_CALL(kUseProgram, void, (GLuint), program);
}

// GL uses this constant value for every vertex while the array at the same index is disabled.
void glVertexAttrib4fv(GLuint index, const GLfloat* v) {
    VEK_GL_CALL(kVertexAttrib4fv, void, (GLuint, const GLfloat*), index, v);
}

// GL stores the pointer rather than the data, so the memory must still be valid when a draw reads
// it.
void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                           const void* pointer) {
    VEK_GL_CALL(kVertexAttribPointer, void, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*), index,
                size, type, normalized, stride, pointer);
}
