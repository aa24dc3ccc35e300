/*
 * Turns lists of GLSL source lines into a linked program and prints diagnostics along the way.
 * VekBuildProgram joins and compiles each shader, chooses attribute locations by scanning the
 * vertex source text, then attaches and links. Binding must precede linking, because that is when
 * GL applies it. A failure does not end the sequence, so one run can report errors from both
 * shaders and the link.
 */
#include "render/vek_program.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr GLint kUnset = 99999;  // a query whose entry point is missing leaves this
constexpr int kLogSize = 1024;
constexpr std::size_t kMaxAttributeName = 255;

const char* OrEmpty(const char* s) {
    return s ? s : "";
}

// A null list adds nothing, and a null piece inside a list is skipped without ending the loop.
void Append(std::string& out, int count, const char* const* pieces) {
    for (int i = 0; pieces && i < count; ++i) out += OrEmpty(pieces[i]);
}

void PrintListing(int count, const char* const* pieces) {
    std::printf("%3d: %s", 1, kVekVersionLine);
    for (int i = 0; pieces && i < count; ++i) std::printf("%3d: %s", i + 2, OrEmpty(pieces[i]));
    std::printf("\n");
}

bool CompileAndReport(GLuint shader, int count, const char* const* pieces) {
    const std::string text = VekJoinSources(1, &kVekVersionLine, count, pieces);
    // The pointer is valid only while text lives; GL copies the source during glShaderSource, so a
    // local string is enough.
    const GLchar* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);

    GLint status = kUnset, logLength = kUnset;
    GLsizei messageLength = kUnset;
    GLchar log[kLogSize] = {};
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    glGetShaderInfoLog(shader, kLogSize - 1, &messageLength, log);
    // Only 1 passes, so a status still at kUnset counts as a failure. The log was zeroed
    // beforehand and prints as empty if nothing was written.
    if (status == 1) return true;
    std::printf("Compile Status %d Info Log Length %d Error Message Length %d\n", status, logLength,
                messageLength);
    std::printf("Error Message: \n%s\n", log);
    PrintListing(count, pieces);
    return false;
}

// The attribute a piece declares: the word before its last ';', after the
// nearest space or tab. Empty when the piece declares none.
std::string AttributeName(const char* piece) {
    while (*piece == ' ' || *piece == '\t') ++piece;
    if (std::strncmp(piece, "attribute", 9) != 0) return {};
    const char* semicolon = std::strrchr(piece, ';');
    if (!semicolon) return {};
    // Walking back from the semicolon in "attribute LOWP vec4 colorIn;" stops after the last space
    // and yields "colorIn".
    const char* start = semicolon;
    while (start > piece && start[-1] != ' ' && start[-1] != '\t') --start;
    // Rejects a piece with no blank before the name, and one with a blank directly before the
    // semicolon, which leaves an empty name.
    if (start == piece || start == semicolon) return {};
    const auto length = static_cast<std::size_t>(semicolon - start);
    if (length > kMaxAttributeName) return {};
    return std::string(start, length);
}

void BindAttributes(GLuint program, int count, const char* const* pieces) {
    // Location 0 is reserved for "vertex", so the others count from 1. For the plain 2D source
    // this gives vertex 0 and colorIn 1, while texCoordIn and pointSizeIn are only printed and
    // left to the linker.
    GLuint next = 1;
    for (int i = 0; pieces && i < count; ++i) {
        if (!pieces[i]) continue;
        const std::string name = AttributeName(pieces[i]);
        if (name.empty()) continue;
        if (name == "vertex") {
            glBindAttribLocation(program, 0, name.c_str());
            std::printf("Attrib Name=%s -> %d\n", name.c_str(), 0);
        } else if (name == "texCoord" || name == "color" || name == "colorIn") {
            glBindAttribLocation(program, next, name.c_str());
            std::printf("Attrib Name=%s -> %d\n", name.c_str(), static_cast<int>(next));
            ++next;
        } else {
            std::printf("Attrib Name=%s\n", name.c_str());
        }
    }
}

GLint ReportMissing(GLint location, int* errorCount, const char* caller, const char* what, const char* name,
                    const char* kind) {
    // Location 0 is valid; only negative values are missing. The value is returned unchanged
    // either way.
    if (location >= 0) return location;
    std::fprintf(stderr, "Called from %s\n", OrEmpty(caller));
    std::fprintf(stderr, "Cannot find %s location: %s\n", what, OrEmpty(name));
    if (errorCount) {
        ++*errorCount;
    } else {
        std::fprintf(stderr, "Could be normal since error check is ignoring this %s.\n", kind);
    }
    return location;
}

}  // namespace

std::string VekJoinSources(int count1, const char* const* pieces1, int count2, const char* const* pieces2) {
    std::string out;
    Append(out, count1, pieces1);
    Append(out, count2, pieces2);
    return out;
}

int VekBuildProgram(GLuint program, GLuint vertexShader, int vertexCount, const char* const* vertexPieces,
                    GLuint fragmentShader, int fragmentCount, const char* const* fragmentPieces) {
    int result = 1;
    if (!CompileAndReport(vertexShader, vertexCount, vertexPieces)) result = 0;
    // The fragment shader is compiled even if the vertex shader failed, so both logs appear.
    if (!CompileAndReport(fragmentShader, fragmentCount, fragmentPieces)) result = 0;
    BindAttributes(program, vertexCount, vertexPieces);

    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint status = kUnset, logLength = kUnset;
    GLsizei messageLength = kUnset;
    GLchar log[kLogSize] = {};
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    glGetProgramInfoLog(program, kLogSize - 1, &messageLength, log);
    if (status != 1) {
        std::printf("Link Status %d Info Log Length %d Error Message Length %d\n", status, logLength,
                    messageLength);
        std::printf("Error Message: \n%s\n", log);
        result = 0;
    }
    return result;
}

GLint VekFindUniform(int* errorCount, const char* caller, GLuint program, const char* name) {
    // A null name counts as missing without asking GL.
    const GLint location = name ? glGetUniformLocation(program, name) : -1;
    return ReportMissing(location, errorCount, caller, "uniform", name, "uniform");
}

GLint VekFindAttribute(int* errorCount, const char* caller, GLuint program, const char* name) {
    const GLint location = name ? glGetAttribLocation(program, name) : -1;
    return ReportMissing(location, errorCount, caller, "attrib", name, "attribute");
}

// The caller must have made the right program current first.
void VekSetIdentityMatrix(GLint location) {
    float m[16];
    VekIdentityMatrix4(m);
    glUniformMatrix4fv(location, 1, GL_FALSE, m);
}

void VekIdentityMatrix4(float m[16]) {
    // Multiples of 5 (0, 5, 10, 15) are the diagonal of a 4 x 4 matrix.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void VekCopyMatrix4(float to[16], const float from[16]) {
    // The two arrays must not overlap.
    std::memcpy(to, from, 16 * sizeof(float));
}

GLuint VekCurrentProgram() {
    // Starts at 0, GL's "no program", in case the query writes nothing.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return static_cast<GLuint>(program);
}
