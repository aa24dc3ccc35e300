#pragma once

// A stand-in for the OpenGL 2.0 entry points, installed through the entry
// point loader: it records what the renderer library asks of it and answers
// with configurable statuses, logs and locations. GL 1.1 calls still go to
// the platform library, which without a current context does nothing.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/vek_gl.h"

struct FakeGl {
    // Answers.
    GLint vertexCompileStatus = 1;
    GLint fragmentCompileStatus = 1;
    GLint linkStatus = 1;
    std::string shaderLog;
    std::string programLog;
    std::map<std::string, GLint> uniforms;    // missing names answer -1
    std::map<std::string, GLint> attributes;  // missing names answer -1
    std::set<std::string> missing;            // entry points the loader does not have

    // Records.
    std::vector<std::string> lookups;  // names asked of the loader
    std::map<GLuint, std::string> sources;
    std::vector<std::pair<std::string, GLuint>> bindings;
    std::vector<std::string> calls;  // entry point names, in call order
    std::vector<GLfloat> lastMatrix;
    GLuint nextName = 1;
    std::map<GLuint, GLenum> shaderTypes;

    int Count(const std::string& name) const;
};

extern FakeGl g_fakeGl;

// Resets g_fakeGl and installs its loader (with nothing missing).
void InstallFakeGl();

// Installs a loader that has no function at all (an OpenGL 1.1 context).
void InstallGl11Only();
