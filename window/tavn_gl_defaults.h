#pragma once

// The default 2D state for a client area of width x height: white clear
// colour (alpha 0), depth 1, no depth test, full viewport, an orthographic
// projection in window pixels with y down, identity model-view, flat shading,
// point size 1; clears colour and depth and sets the colour to black.
void TavnApply2DDefaults(int width, int height);
