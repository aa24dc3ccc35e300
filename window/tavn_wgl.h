#pragma once

// The Windows side of the OpenGL context: pixel format, palette and 2D state
// for the main window's device context.

#include <windows.h>

// Chooses and sets the pixel format (24-bit RGBA, double buffer, 32 depth and
// 1 stencil bit requested), prints the depth and stencil sizes obtained and
// selects the palette, if the format needs one. No usable format is fatal.
void VekSetPixelFormat(HDC dc);

// The logical palette of an indexed pixel format; null when the device
// context's format needs none.
HPALETTE TavnMakePalette(HDC dc);

// The default 2D state for the window's client area.
void TavnApply2DDefaults(HWND window);
