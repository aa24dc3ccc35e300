#pragma once

// A frame drawn at panel size, shown larger by a whole factor: each pixel
// becomes factor x factor window pixels of its own colour (nearest, no blur).

// Takes the width x height pixels at the bottom-left of the drawable (where a
// viewport of that size at the origin drew them) and draws them again over
// the drawable at the factor, their top-left at the drawable's top-left; the
// rest of the drawable is cleared. Does nothing at factor 1. Leaves the
// viewport at the whole drawable and no program current.
void VekScaleUpFrame(int width, int height, int factor, int drawableWidth, int drawableHeight);

// Deletes the texture the frame was copied to, if any.
void VekReleaseScaleUp();
