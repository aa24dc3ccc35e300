/*
 * Stands in for the GL 2.0 functions with stubs that note their name in g_fakeGl and, where GL
 * would return something, answer from values kept there. The code under test reaches a stub only
 * through the loader, which finds it by name in kExports. All state is one global that both
 * install functions reset, so a test installs first, then sets its answers, then creates a
 * renderer.
 */
#include "tests/render/fake_gl.h"

#include <algorithm>
#include <cstring>

FakeGl g_fakeGl;

// Counts exact matches since the last install, so a test interested in one step takes the
// difference of two counts.
int FakeGl::Count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

namespace {

void Note(const char* name) {
    g_fakeGl.calls.emplace_back(name);
}

// Keeps GL's info log contract: at most bufSize - 1 characters and a terminator, which length
// leaves out. With log "abc" and bufSize 3 it writes "ab" and reports 2; with bufSize 0 it writes
// nothing and reports 0.
void CopyLog(const std::string& log, GLsizei bufSize, GLsizei* length, GLchar* out) {
    const auto n = static_cast<GLsizei>(std::min<std::size_t>(log.size(), bufSize > 0 ? bufSize - 1 : 0));
    if (bufSize > 0) {
        std::memcpy(out, log.data(), static_cast<std::size_t>(n));
        out[n] = 0;
    }
    if (length) *length = n;
}

// Uses find, not operator[], so that asking for an unknown name does not add it; -1 is GL's answer
// for such a name.
GLint Lookup(const std::map<std::string, GLint>& m, const GLchar* name) {
    auto it = m.find(name);
    return it == m.end() ? -1 : it->second;
}

// APIENTRY has to stay on each stub: the caller uses GL's calling convention, which on 32-bit
// Windows differs from the default.
void APIENTRY FakeActiveTexture(GLenum) {
    Note("glActiveTexture");
}
void APIENTRY FakeAttachShader(GLuint, GLuint) {
    Note("glAttachShader");
}
void APIENTRY FakeBindAttribLocation(GLuint, GLuint index, const GLchar* name) {
    Note("glBindAttribLocation");
    // Only recorded: FakeGetAttribLocation answers from attributes, whatever was bound here.
    g_fakeGl.bindings.emplace_back(name, index);
}
void APIENTRY FakeCompileShader(GLuint) {
    Note("glCompileShader");
}
GLuint APIENTRY FakeCreateProgram() {
    Note("glCreateProgram");
    // Programs and shaders draw on one counter that starts at 1, so no name is 0, which GL returns
    // on failure.
    return g_fakeGl.nextName++;
}
GLuint APIENTRY FakeCreateShader(GLenum type) {
    Note("glCreateShader");
    // The type is kept under the name about to be returned, so that FakeGetShaderiv can choose
    // between the two compile statuses.
    g_fakeGl.shaderTypes[g_fakeGl.nextName] = type;
    return g_fakeGl.nextName++;
}
void APIENTRY FakeDeleteProgram(GLuint) {
    Note("glDeleteProgram");
}
// The source and type stay in g_fakeGl, so a test can read them after the shader is deleted.
void APIENTRY FakeDeleteShader(GLuint) {
    Note("glDeleteShader");
}
void APIENTRY FakeDisableVertexAttribArray(GLuint) {
    Note("glDisableVertexAttribArray");
}
void APIENTRY FakeEnableVertexAttribArray(GLuint) {
    Note("glEnableVertexAttribArray");
}
GLint APIENTRY FakeGetAttribLocation(GLuint, const GLchar* name) {
    Note("glGetAttribLocation");
    return Lookup(g_fakeGl.attributes, name);
}
void APIENTRY FakeGetProgramInfoLog(GLuint, GLsizei bufSize, GLsizei* length, GLchar* log) {
    Note("glGetProgramInfoLog");
    CopyLog(g_fakeGl.programLog, bufSize, length, log);
}
void APIENTRY FakeGetProgramiv(GLuint, GLenum pname, GLint* params) {
    Note("glGetProgramiv");
    if (pname == GL_LINK_STATUS) *params = g_fakeGl.linkStatus;
    // Counts the terminator, so an empty log answers 1 and a buffer of this size holds the whole
    // log. Any other pname leaves *params as it was.
    if (pname == GL_INFO_LOG_LENGTH) *params = static_cast<GLint>(g_fakeGl.programLog.size() + 1);
}
void APIENTRY FakeGetShaderInfoLog(GLuint, GLsizei bufSize, GLsizei* length, GLchar* log) {
    Note("glGetShaderInfoLog");
    CopyLog(g_fakeGl.shaderLog, bufSize, length, log);
}
void APIENTRY FakeGetShaderiv(GLuint shader, GLenum pname, GLint* params) {
    Note("glGetShaderiv");
    // A name that was never created gets type 0 here and so answers with the fragment status.
    const bool vertex = g_fakeGl.shaderTypes[shader] == GL_VERTEX_SHADER;
    if (pname == GL_COMPILE_STATUS)
        *params = vertex ? g_fakeGl.vertexCompileStatus : g_fakeGl.fragmentCompileStatus;
    if (pname == GL_INFO_LOG_LENGTH) *params = static_cast<GLint>(g_fakeGl.shaderLog.size() + 1);
}
GLint APIENTRY FakeGetUniformLocation(GLuint, const GLchar* name) {
    Note("glGetUniformLocation");
    return Lookup(g_fakeGl.uniforms, name);
}
void APIENTRY FakeLinkProgram(GLuint) {
    Note("glLinkProgram");
}
void APIENTRY FakeShaderSource(GLuint shader, GLsizei count, const GLchar* const* string,
                               const GLint* length) {
    Note("glShaderSource");
    std::string text;
    // Without a length array each piece ends at its terminator. The pieces are joined, so tests
    // can match text that runs across two of them.
    for (GLsizei i = 0; i < count; ++i)
        text += length ? std::string(string[i], length[i]) : std::string(string[i]);
    g_fakeGl.sources[shader] = text;
}
void APIENTRY FakeUniform1f(GLint, GLfloat) {
    Note("glUniform1f");
}
void APIENTRY FakeUniform1fv(GLint, GLsizei, const GLfloat*) {
    Note("glUniform1fv");
}
void APIENTRY FakeUniform1i(GLint, GLint) {
    Note("glUniform1i");
}
void APIENTRY FakeUniform1iv(GLint, GLsizei, const GLint*) {
    Note("glUniform1iv");
}
void APIENTRY FakeUniform2fv(GLint, GLsizei, const GLfloat*) {
    Note("glUniform2fv");
}
void APIENTRY FakeUniform3fv(GLint, GLsizei, const GLfloat*) {
    Note("glUniform3fv");
}
void APIENTRY FakeUniform4fv(GLint, GLsizei, const GLfloat*) {
    Note("glUniform4fv");
}
void APIENTRY FakeUniformMatrix4fv(GLint, GLsizei count, GLboolean, const GLfloat* value) {
    Note("glUniformMatrix4fv");
    // Copies the 16 floats of each matrix, as the caller's array may change after the call; only
    // the latest upload is kept.
    g_fakeGl.lastMatrix.assign(value, value + 16 * count);
}
void APIENTRY FakeUseProgram(GLuint) {
    Note("glUseProgram");
}
void APIENTRY FakeVertexAttrib4fv(GLuint, const GLfloat*) {
    Note("glVertexAttrib4fv");
}
void APIENTRY FakeVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) {
    Note("glVertexAttribPointer");
}

struct Export {
    const char* name;
    void* proc;
};

// Lets stubs of different signatures share one table; whoever gets the pointer must cast it back
// to the stub's exact type before calling.
template <typename Fn>
void* Proc(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

// A new stub needs an entry here under its exact GL name, or FakeLoader answers null for it.
const Export kExports[] = {
    {"glActiveTexture", Proc(FakeActiveTexture)},
    {"glAttachShader", Proc(FakeAttachShader)},
    {"glBindAttribLocation", Proc(FakeBindAttribLocation)},
    {"glCompileShader", Proc(FakeCompileShader)},
    {"glCreateProgram", Proc(FakeCreateProgram)},
    {"glCreateShader", Proc(FakeCreateShader)},
    {"glDeleteProgram", Proc(FakeDeleteProgram)},
    {"glDeleteShader", Proc(FakeDeleteShader)},
    {"glDisableVertexAttribArray", Proc(FakeDisableVertexAttribArray)},
    {"glEnableVertexAttribArray", Proc(FakeEnableVertexAttribArray)},
    {"glGetAttribLocation", Proc(FakeGetAttribLocation)},
    {"glGetProgramInfoLog", Proc(FakeGetProgramInfoLog)},
    {"glGetProgramiv", Proc(FakeGetProgramiv)},
    {"glGetShaderInfoLog", Proc(FakeGetShaderInfoLog)},
    {"glGetShaderiv", Proc(FakeGetShaderiv)},
    {"glGetUniformLocation", Proc(FakeGetUniformLocation)},
    {"glLinkProgram", Proc(FakeLinkProgram)},
    {"glShaderSource", Proc(FakeShaderSource)},
    {"glUniform1f", Proc(FakeUniform1f)},
    {"glUniform1fv", Proc(FakeUniform1fv)},
    {"glUniform1i", Proc(FakeUniform1i)},
    {"glUniform1iv", Proc(FakeUniform1iv)},
    {"glUniform2fv", Proc(FakeUniform2fv)},
    {"glUniform3fv", Proc(FakeUniform3fv)},
    {"glUniform4fv", Proc(FakeUniform4fv)},
    {"glUniformMatrix4fv", Proc(FakeUniformMatrix4fv)},
    {"glUseProgram", Proc(FakeUseProgram)},
    {"glVertexAttrib4fv", Proc(FakeVertexAttrib4fv)},
    {"glVertexAttribPointer", Proc(FakeVertexAttribPointer)},
};

void* FakeLoader(const char* name) {
    // Noted before the search, so failed lookups are recorded too.
    g_fakeGl.lookups.emplace_back(name);
    // Checked before the table, so a test can withhold a single function that has a stub.
    if (g_fakeGl.missing.count(name)) return nullptr;
    for (const Export& e : kExports) {
        if (std::strcmp(e.name, name) == 0) return e.proc;
    }
    return nullptr;
}

void* NothingLoader(const char* name) {
    g_fakeGl.lookups.emplace_back(name);
    return nullptr;
}

}  // namespace

void InstallFakeGl() {
    // Also sets the name counter back to 1 and clears all answers, so locations set earlier are
    // lost.
    g_fakeGl = FakeGl{};
    VekSetGLLoader(FakeLoader);
}

void InstallGl11Only() {
    g_fakeGl = FakeGl{};
    // Lookups are still recorded, but calls stays empty, since no stub can be reached.
    VekSetGLLoader(NothingLoader);
}
