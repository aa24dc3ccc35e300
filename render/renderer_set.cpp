/*
 * Holds the shared font renderer and 2D renderer in file-level pointers, which other code reads
 * through the two instance functions. A build call creates a renderer only while its pointer is
 * null, so repeating it keeps the existing one. Before the build the instance functions return
 * null.
 */
#include "render/renderer_set.h"

#include "render/bitmap_font_renderer.h"
#include "render/pixel_scale.h"
#include "render/plain_2d_renderer.h"

namespace {

constexpr int kStartupFontHeight = 20;

BitmapFontRenderer* g_font = nullptr;

// The renderer set in its fill order. Only slot 9 has a renderer to build.
struct RendererSet {
    Plain2DRenderer* plain2D = nullptr;  // slot 9
};

RendererSet g_set;

}  // namespace

void InitRenderers() {
    VekBuildFontRenderer();
    VekBuildRendererSet();
    BitmapFontRenderer* font = VekFontRendererInstance();
    VekFontActivate(font);
    VekFontSelectHeight(font, kStartupFontHeight);
    VekFontDeactivate(font);
}

void ReleaseRenderers() {
    VekReleaseFontRenderer();
    VekReleaseScaleUp();
}

void VekBuildFontRenderer() {
    if (!g_font) g_font = VekCreateBitmapFontRenderer();
}

int VekBuildRendererSet() {
    if (!g_set.plain2D) g_set.plain2D = VekCreatePlain2DRenderer();
    return 1;
}

void VekReleaseFontRenderer() {
    VekDeleteBitmapFontRenderer(g_font);
    // Emptying the pointer lets a later VekBuildFontRenderer create a new renderer.
    g_font = nullptr;
}

Plain2DRenderer* VekPlain2DInstance() {
    return g_set.plain2D;
}

BitmapFontRenderer* VekFontRendererInstance() {
    return g_font;
}
