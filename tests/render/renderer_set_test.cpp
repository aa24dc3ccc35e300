/*
 * Walks the renderer set through its life on a fake GL: start-up, a second build that must keep
 * the existing instances, and release. Release drops the font renderer while the plain 2D renderer
 * stays, and repeating it must do nothing more.
 */
#include "render/renderer_set.h"

#include <gtest/gtest.h>

#include "render/bitmap_font_renderer.h"
#include "render/plain_2d_renderer.h"
#include "tests/render/fake_gl.h"
#include "tests/support/captured_stdout.h"

using ombrix::CapturedStdout;

namespace {

TEST(RendererSet, StartUpSelectsThe16x20FontAndExitReleasesOnlyTheFont) {
    InstallFakeGl();
    CapturedStdout captured;
    InitRenderers();
    captured.Take();
    BitmapFontRenderer* font = VekFontRendererInstance();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(VekFontCellWidth(font), 16);
    EXPECT_EQ(VekFontCellHeight(font), 20);
    EXPECT_EQ(font->activated, 0);
    Plain2DRenderer* plain = VekPlain2DInstance();
    ASSERT_NE(plain, nullptr);

    // Filled slots are kept.
    EXPECT_EQ(VekBuildRendererSet(), 1);
    EXPECT_EQ(VekPlain2DInstance(), plain);
    VekBuildFontRenderer();
    EXPECT_EQ(VekFontRendererInstance(), font);

    // Programs are counted from here, while the shader count below is a total for the test.
    const int deletes = g_fakeGl.Count("glDeleteProgram");
    ReleaseRenderers();
    EXPECT_EQ(VekFontRendererInstance(), nullptr);
    EXPECT_EQ(g_fakeGl.Count("glDeleteProgram") - deletes, 1);
    EXPECT_EQ(g_fakeGl.Count("glDeleteShader"), 2);
    // With the font slot already empty, a second release must not delete the program again.
    ReleaseRenderers();
    EXPECT_EQ(g_fakeGl.Count("glDeleteProgram") - deletes, 1);
    EXPECT_EQ(VekPlain2DInstance(), plain);
}

}  // namespace
