/*
 * Checks the plain 2D renderer's shader sources, its printed report, its activation warning and
 * how it draws in one colour, all against the recording GL fake. The fixture sets the fake's
 * locations before creation, since creation looks them up and prints them. The last test uses no
 * fixture and runs the same calls on a null renderer and then without any GL 2.0 function.
 */
#include "render/plain_2d_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/render/fake_gl.h"
#include "tests/support/captured_stdout.h"

using ombrix::CapturedStdout;

namespace {

using testing::HasSubstr;

class Plain2DRendererTest : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeGl();
        g_fakeGl.uniforms = {{"transform", 0}, {"useTexture", 1}, {"textureIdent", 2}};
        g_fakeGl.attributes = {{"vertex", 0}, {"colorIn", 1}, {"pointSizeIn", 2}, {"texCoordIn", 3}};
        CapturedStdout captured;
        renderer = VekCreatePlain2DRenderer();
        creationOutput = captured.Take();
        ASSERT_NE(renderer, nullptr);
    }
    // A plain delete, which is harmless on null if the ASSERT in SetUp failed.
    void TearDown() override { delete renderer; }

    Plain2DRenderer* renderer = nullptr;
    std::string creationOutput;
};

TEST_F(Plain2DRendererTest, BuildsWithTheSharedHeaderAndReportsLocations) {
    // The first lines give no location for texCoordIn and pointSizeIn, although the fake knows
    // both; their values appear only under "Verify locations".
    EXPECT_EQ(creationOutput,
              "Attrib Name=vertex -> 0\n"
              "Attrib Name=texCoordIn\n"
              "Attrib Name=colorIn -> 1\n"
              "Attrib Name=pointSizeIn\n"
              "Verify locations\n"
              "transformPos: 0\nuseTexturePos: 1\ntextureIdentPos: 2\n"
              "vertexPos: 0\ncolorInPos: 1\npointSizePos: 2\ntexCoordPos: 3\n");
    ASSERT_EQ(g_fakeGl.sources.size(), 2u);
    // Vertex and fragment source must both begin with the shared header.
    for (const auto& [shader, text] : g_fakeGl.sources) {
        EXPECT_EQ(text.rfind("#version 120\n#define VEKGLSL_TEX_TYPE_NONE 0\n", 0), 0u);
        EXPECT_THAT(text, HasSubstr("#define VEKGLSL_SHADOWMAP_DEBUG 2\n\n#ifdef GL_ES\n"));
        EXPECT_THAT(text, HasSubstr("#define HIGHP\n#endif\n\n\nuniform HIGHP mat4 transform;\n"));
    }
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(std::equal(identity, identity + 16, renderer->transform));
}

TEST_F(Plain2DRendererTest, SecondActivationWarnsOnce) {
    CapturedStdout captured;
    VekPlain2DActivate(renderer);
    VekPlain2DActivate(renderer);
    VekPlain2DDeactivate(renderer);
    VekPlain2DActivate(renderer);
    // One warning for three activations: the third follows a deactivation and stays silent.
    EXPECT_EQ(
        captured.Take(),
        "Warning!!!! A Plain2DRenderer is activated again without being de-activated after last use!!!!\n");
}

TEST_F(Plain2DRendererTest, DrawUsesTheStoredColourWithTheColourArrayOff) {
    VekPlain2DActivate(renderer);
    // Activation turns the colour array on, so the draw below has to turn it off itself.
    EXPECT_EQ(renderer->colorArrayEnabled, 1);
    VekPlain2DSetColor(renderer, 1, 0, 0, 1);
    // Two floats a vertex, four vertices.
    const GLfloat square[] = {0, 0, 10, 0, 10, 10, 0, 10};
    VekPlain2DDrawArrays(renderer, GL_TRIANGLE_FAN, 4, square);
    EXPECT_EQ(renderer->colorArrayEnabled, 0);
    // The colour goes out once as a constant attribute, and the single pointer call is left for
    // the vertices.
    EXPECT_EQ(g_fakeGl.Count("glVertexAttrib4fv"), 1);
    EXPECT_EQ(g_fakeGl.Count("glVertexAttribPointer"), 1);
    VekPlain2DDeactivate(renderer);
    EXPECT_EQ(renderer->activated, 0);
}

TEST(Plain2DRendererNull, NullAndNoGl20AreSafe) {
    InstallGl11Only();
    CapturedStdout captured;
    VekPlain2DActivate(nullptr);
    VekPlain2DUseWindowCoordinates(nullptr, 1);
    VekPlain2DSetColor(nullptr, 1, 0, 0, 1);
    // The vertex array is null as well, so the call must return before reading it.
    VekPlain2DDrawArrays(nullptr, GL_LINES, 2, nullptr);
    VekPlain2DDeactivate(nullptr);
    Plain2DRenderer* r = VekCreatePlain2DRenderer();
    // Creation still returns an object when no shader can be built, and the calls below must cope
    // with its locations of -1.
    ASSERT_NE(r, nullptr);
    VekPlain2DActivate(r);
    const GLfloat line[] = {0, 0, 1, 1};
    VekPlain2DDrawArrays(r, GL_LINES, 2, line);
    VekPlain2DDeactivate(r);
    delete r;
    const std::string out = captured.Take();
    EXPECT_THAT(out, HasSubstr("Function glCreateShader unavailable.\n"));
    EXPECT_THAT(out, HasSubstr("Compile Status 99999 Info Log Length 99999 Error Message Length 99999\n"));
    EXPECT_THAT(out, HasSubstr("vertexPos: -1\n"));
}

}  // namespace
