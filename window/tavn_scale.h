#pragma once

// The panel's pixel scale: how many window pixels, across and down, one
// panel pixel takes. Portable rules both backends use.

// The largest factor there is (a panel of 640 pixels is then 5120 wide).
inline constexpr int kTavnMaxScale = 8;

// The whole part of dpi / 96, kept within 1..kTavnMaxScale (96 dpi and
// anything below or not a number: 1; 192: 2; 144: 1).
int TavnScaleForDpi(double dpi);

// The factor of a Linux desktop, from the first setting that says one: GDK_SCALE
// (a whole number 1..kTavnMaxScale), the X resource Xft.dpi, the display's
// DPI as SDL measures it (0 when unknown). Null or unreadable texts are
// passed over.
int TavnDesktopScale(const char* gdkScale, const char* xftDpi, double displayDpi);

// The factor in use; the framework's sizes and mouse positions are in panel
// pixels, the drawable's in window pixels.
void TavnNoteScale(int factor);
// What TavnUseScale asked for: 0 follows the desktop.
int TavnRequestedScale();
// Window pixels to panel pixels (rounded down, negative ones too) and back.
int TavnToPanelPixels(int windowPixels);
int TavnToWindowPixels(int panelPixels);
