#pragma once

// The renderers shared by all drawing code, built once after the main window
// and its rendering context exist.

// Start-up: the font renderer, the renderer set, then the 20-pixel font.
void InitRenderers();

// Exit: releases the font renderer and the scaled frame's texture; the
// renderer set lives until the process ends.
void ReleaseRenderers();

// Creates the shared font renderer if there is none.
void VekBuildFontRenderer();

// Fills every empty slot of the renderer set; always 1. Of its 13 slots only
// slot 9, the Plain2DRenderer, is built; the others (a textured image
// renderer and 3D renderers nothing draws with) stay empty.
int VekBuildRendererSet();

// Releases the shared font renderer, if any, and empties its slot.
void VekReleaseFontRenderer();
