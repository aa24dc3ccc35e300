/*
 * Checks how shader programs are built from source pieces, using a fake GL whose compile status,
 * link status and logs the tests set. A build joins the pieces behind a version line, compiles,
 * binds the attributes it finds in the vertex source and links, printing its progress to standard
 * output. The tests compare that text and the calls the fake recorded. Lookups of uniforms and
 * attributes report to standard error instead, so those tests capture the other stream.
 */
#include "render/vek_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/render/fake_gl.h"
#include "tests/support/captured_stdout.h"

using ombrix::CapturedStdout;

namespace {

using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

const char* const kVertex[] = {
    "attribute LOWP vec2 vertex;\n",
    "attribute MIDP vec2 texCoordIn;\n",
    "attribute LOWP vec4 colorIn;\n",
};
const char* const kFragment[] = {"void main()\n", "{\n", "}\n"};

class VekProgramTest : public testing::Test {
protected:
    void SetUp() override { InstallFakeGl(); }

    // Builds kVertex / kFragment with fresh objects; stdout in out.
    int Build(std::string& out) {
        // Created before the capture starts, so that out holds only what VekBuildProgram prints.
        program = glCreateProgram();
        vs = glCreateShader(GL_VERTEX_SHADER);
        fs = glCreateShader(GL_FRAGMENT_SHADER);
        CapturedStdout captured;
        const int result = VekBuildProgram(program, vs, 3, kVertex, fs, 3, kFragment);
        out = captured.Take();
        return result;
    }

    GLuint program = 0, vs = 0, fs = 0;
};

TEST_F(VekProgramTest, JoinsPiecesInOrder) {
    const char* const a[] = {"x\n", nullptr, "y\n"};
    const char* const b[] = {"z\n"};
    // A null piece is skipped without ending the list.
    EXPECT_EQ(VekJoinSources(3, a, 1, b), "x\ny\nz\n");
    // A negative count acts as an empty list, and a null array is accepted when its count is 0.
    EXPECT_EQ(VekJoinSources(-1, a, 0, nullptr), "");
}

TEST_F(VekProgramTest, BindsVertexAndColorInFromTheSourceAndNamesTheRest) {
    std::string out;
    EXPECT_EQ(Build(out), 1);
    // texCoordIn is named without an index and is missing from the bindings below, so its location
    // is left to the linker.
    EXPECT_EQ(out,
              "Attrib Name=vertex -> 0\n"
              "Attrib Name=texCoordIn\n"
              "Attrib Name=colorIn -> 1\n");
    EXPECT_EQ(g_fakeGl.bindings,
              (std::vector<std::pair<std::string, GLuint>>{{"vertex", 0}, {"colorIn", 1}}));
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(g_fakeGl.sources[vs].rfind("#version 120\nattribute LOWP vec2 vertex;\n", 0), 0u);
    EXPECT_EQ(g_fakeGl.sources[fs], "#version 120\nvoid main()\n{\n}\n");
}

TEST_F(VekProgramTest, AttributeNameIsTheWordBeforeTheLastSemicolon) {
    const char* const vertex[] = {
        "\t  attribute vec2 texCoord; // first\n",  // leading blanks skipped
        "attribute vec4\tcolor;\n",                 // tab delimits
        "uniform vec4 colorIn;\n",                  // not an attribute
        "attribute vec2 spaced ;\n",                // no word before ';'
        "attribute vec2 nothing\n",                 // no ';'
        "attribute vec4 colorIn;\n",
    };
    CapturedStdout captured;
    VekBuildProgram(1, 2, 6, vertex, 3, 3, kFragment);
    // With no "vertex" in the source, 0 stays unused and numbering begins at 1. The index follows
    // the order of the bound names: colorIn gets 3 here but 1 in the test above.
    EXPECT_EQ(captured.Take(),
              "Attrib Name=texCoord -> 1\n"
              "Attrib Name=color -> 2\n"
              "Attrib Name=colorIn -> 3\n");
}

TEST_F(VekProgramTest, CompileFailureShowsStatusLogAndNumberedListingAndStillLinks) {
    g_fakeGl.vertexCompileStatus = 0;
    g_fakeGl.shaderLog = "0:2(1): error: syntax error";
    std::string out;
    EXPECT_EQ(Build(out), 0);
    const std::string expected =
        "Compile Status 0 Info Log Length 28 Error Message Length 27\n"
        "Error Message: \n0:2(1): error: syntax error\n"
        "  1: #version 120\n"
        "  2: attribute LOWP vec2 vertex;\n"
        "  3: attribute MIDP vec2 texCoordIn;\n"
        "  4: attribute LOWP vec4 colorIn;\n"
        "\n"
        "Attrib Name=vertex -> 0\n";
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    EXPECT_EQ(g_fakeGl.Count("glLinkProgram"), 1);
    // A failed build deletes nothing: the objects still belong to the caller.
    EXPECT_EQ(g_fakeGl.Count("glDeleteShader") + g_fakeGl.Count("glDeleteProgram"), 0);
}

TEST_F(VekProgramTest, FragmentListingAlsoStartsWithTheVersionLine) {
    g_fakeGl.fragmentCompileStatus = 0;
    std::string out;
    EXPECT_EQ(Build(out), 0);
    EXPECT_THAT(out, HasSubstr("  1: #version 120\n  2: void main()\n  3: {\n  4: }\n\n"));
    // In a listing, the line after "vec2 vertex;" would begin with the padding of its number,
    // which is what this looks for.
    EXPECT_EQ(out.find("vec2 vertex;\n  "), std::string::npos);  // the vertex source is not listed
}

TEST_F(VekProgramTest, LinkFailureShowsStatusAndLog) {
    g_fakeGl.linkStatus = 0;
    g_fakeGl.programLog = "error: unresolved";
    std::string out;
    EXPECT_EQ(Build(out), 0);
    EXPECT_THAT(out, HasSubstr("Link Status 0 Info Log Length 18 Error Message Length 17\n"
                               "Error Message: \nerror: unresolved\n"));
}

TEST_F(VekProgramTest, MissingStatusQueryShowsAsFailureWithItsStartValue) {
    g_fakeGl.missing = {"glGetShaderiv", "glGetShaderInfoLog"};
    std::string out;
    EXPECT_EQ(Build(out), 0);
    // Neither query could write its result, so the preset 99999 shows up in all three numbers, and
    // being nonzero it still does not pass for success.
    EXPECT_THAT(out, HasSubstr("Compile Status 99999 Info Log Length 99999 Error Message Length 99999\n"));
}

// The driver is given 1023 as the buffer size, which holds the terminating zero.
TEST_F(VekProgramTest, LongLogIsCutAtTheBufferSizeGivenToTheDriver) {
    g_fakeGl.vertexCompileStatus = 0;
    g_fakeGl.shaderLog = std::string(5000, 'e');
    std::string out;
    Build(out);
    // 1022 characters and the terminating zero fill the 1023 bytes.
    EXPECT_THAT(
        out, HasSubstr("Error Message Length 1022\nError Message: \n" + std::string(1022, 'e') + "\n  1:"));
}

TEST_F(VekProgramTest, FindUniformReportsMissingNamesOnStandardError) {
    g_fakeGl.uniforms = {{"transform", 3}};
    CaptureStderr();
    // The error counter may be null; a missing name is then only printed and returned as negative.
    EXPECT_EQ(VekFindUniform(nullptr, "Caller", 1, "transform"), 3);
    EXPECT_LT(VekFindUniform(nullptr, "Caller", 1, "nothing"), 0);
    EXPECT_EQ(GetCapturedStderr(),
              "Called from Caller\n"
              "Cannot find uniform location: nothing\n"
              "Could be normal since error check is ignoring this uniform.\n");

    int errors = 0;
    CaptureStderr();
    EXPECT_LT(VekFindAttribute(&errors, "Caller", 1, "nothing"), 0);
    // A null name counts as an error too and is printed as empty text.
    EXPECT_LT(VekFindAttribute(&errors, "Caller", 1, nullptr), 0);
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(GetCapturedStderr(),
              "Called from Caller\nCannot find attrib location: nothing\n"
              "Called from Caller\nCannot find attrib location: \n");
}

TEST_F(VekProgramTest, IdentityMatrix) {
    VekSetIdentityMatrix(4);
    // Passed by location only: the matrix is the same by rows or by columns, so storage order does
    // not matter.
    const std::vector<GLfloat> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(g_fakeGl.lastMatrix, identity);
}

}  // namespace
