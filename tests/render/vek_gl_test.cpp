/*
 * Checks the GL entry points that are looked up through a replaceable loader when they are called.
 * The tests install a loader that lacks the functions, one that has them, or none, then compare
 * the printed reports, the return values and the names the loader was asked for. Each test sets
 * its loader before its first GL call, because that choice is shared by the whole process.
 */
#include "render/vek_gl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/render/fake_gl.h"
#include "tests/support/captured_stdout.h"

using ombrix::CapturedStdout;

namespace {

// Pairs a call with the function name its report must contain.
struct EntryCall {
    const char* name;
    std::function<void()> call;
};

// Every entry point but glActiveTexture, called with harmless arguments.
std::vector<EntryCall> ReportingEntryPoints() {
    // The lambdas capture nothing and run after this function has returned, so whatever they point
    // to has to be static.
    static GLint i = 0;
    static GLfloat f[16] = {};
    static GLchar log[4] = {};
    static const GLchar* src = "";
    return {
        {"glAttachShader", [] { glAttachShader(1, 2); }},
        {"glBindAttribLocation", [] { glBindAttribLocation(1, 0, "vertex"); }},
        {"glCompileShader", [] { glCompileShader(1); }},
        {"glCreateProgram", [] { EXPECT_EQ(glCreateProgram(), 0u); }},
        {"glCreateShader", [] { EXPECT_EQ(glCreateShader(GL_VERTEX_SHADER), 0xFFFFFFFFu); }},
        {"glDeleteProgram", [] { glDeleteProgram(1); }},
        {"glDeleteShader", [] { glDeleteShader(1); }},
        {"glDisableVertexAttribArray", [] { glDisableVertexAttribArray(0); }},
        {"glEnableVertexAttribArray", [] { glEnableVertexAttribArray(0); }},
        {"glGetAttribLocation", [] { EXPECT_EQ(glGetAttribLocation(1, "vertex"), -1); }},
        {"glGetProgramInfoLog", [] { glGetProgramInfoLog(1, 4, nullptr, log); }},
        {"glGetProgramiv", [] { glGetProgramiv(1, GL_LINK_STATUS, &i); }},
        {"glGetShaderInfoLog", [] { glGetShaderInfoLog(1, 4, nullptr, log); }},
        {"glGetShaderiv", [] { glGetShaderiv(1, GL_COMPILE_STATUS, &i); }},
        {"glGetUniformLocation", [] { EXPECT_EQ(glGetUniformLocation(1, "transform"), -1); }},
        {"glLinkProgram", [] { glLinkProgram(1); }},
        {"glShaderSource", [] { glShaderSource(1, 1, &src, nullptr); }},
        {"glUniform1f", [] { glUniform1f(0, 1.0f); }},
        {"glUniform1fv", [] { glUniform1fv(0, 1, f); }},
        {"glUniform1i", [] { glUniform1i(0, 1); }},
        {"glUniform1iv", [] { glUniform1iv(0, 1, &i); }},
        {"glUniform2fv", [] { glUniform2fv(0, 1, f); }},
        {"glUniform3fv", [] { glUniform3fv(0, 1, f); }},
        {"glUniform4fv", [] { glUniform4fv(0, 1, f); }},
        {"glUniformMatrix4fv", [] { glUniformMatrix4fv(0, 1, GL_FALSE, f); }},
        {"glUseProgram", [] { glUseProgram(1); }},
        {"glVertexAttrib4fv", [] { glVertexAttrib4fv(0, f); }},
        {"glVertexAttribPointer", [] { glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, f); }},
    };
}

TEST(VekGlEntryPoints, WithoutGl20EachCallReportsItselfAndReturnsTheUnavailableValue) {
    InstallGl11Only();
    for (const EntryCall& e : ReportingEntryPoints()) {
        CapturedStdout captured;
        e.call();
        // The second call must report again: a failed lookup does not silence later ones, so the
        // expected text is the line twice.
        e.call();
        const std::string line = std::string("Function ") + e.name + " unavailable.\n";
        EXPECT_EQ(captured.Take(), line + line) << e.name;
    }
}

TEST(VekGlEntryPoints, GlActiveTextureFailsSilently) {
    InstallGl11Only();
    CapturedStdout captured;
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(captured.Take(), "");
    // The name was still asked for, so the silence comes from the missing report and not from a
    // skipped lookup.
    EXPECT_EQ(g_fakeGl.lookups, std::vector<std::string>{"glActiveTexture"});
}

TEST(VekGlEntryPoints, MissingFunctionIsAskedForAgainAndFoundOnceAvailable) {
    InstallFakeGl();
    // Only this one function is withheld.
    g_fakeGl.missing = {"glCreateShader"};
    CapturedStdout captured;
    EXPECT_EQ(glCreateShader(GL_VERTEX_SHADER), 0xFFFFFFFFu);
    g_fakeGl.missing.clear();
    // The fake hands out a real object name now, so anything but the unavailable value 0xFFFFFFFF
    // shows that the call got through.
    EXPECT_NE(glCreateShader(GL_VERTEX_SHADER), 0xFFFFFFFFu);
    glCreateShader(GL_FRAGMENT_SHADER);
    EXPECT_EQ(captured.Take(), "Function glCreateShader unavailable.\n");
    // Looked up on the first two calls, cached from then on.
    EXPECT_EQ(g_fakeGl.lookups, (std::vector<std::string>{"glCreateShader", "glCreateShader"}));
    // Three calls were made, but the first never reached the fake.
    EXPECT_EQ(g_fakeGl.Count("glCreateShader"), 2);
}

TEST(VekGlEntryPoints, ForwardsArgumentsAndResults) {
    InstallFakeGl();
    g_fakeGl.uniforms = {{"transform", 7}};
    EXPECT_EQ(glGetUniformLocation(1, "transform"), 7);
    // The loader has the function here, so this -1 is the fake's own answer for an unknown name
    // and not the unavailable value.
    EXPECT_EQ(glGetUniformLocation(1, "other"), -1);
    glBindAttribLocation(3, 5, "colorIn");
    ASSERT_EQ(g_fakeGl.bindings.size(), 1u);
    // Program 3 is not part of the record; name and index show that the arguments arrive in order.
    EXPECT_EQ(g_fakeGl.bindings[0], (std::pair<std::string, GLuint>{"colorIn", 5}));
}

TEST(VekGlEntryPoints, NullLoaderMakesEverythingUnavailable) {
    // This setting outlasts the test, which is harmless to the others here because each installs
    // its own loader first.
    VekSetGLLoader(nullptr);
    CapturedStdout captured;
    EXPECT_EQ(glCreateProgram(), 0u);
    EXPECT_EQ(captured.Take(), "Function glCreateProgram unavailable.\n");
}

}  // namespace
