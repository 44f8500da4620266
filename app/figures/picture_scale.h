#pragma once
// The frame's display image scaled into a picture composed on the CPU, as Direct2D's linear bitmap drawing scaled
// it: the live view and the video frames draw the image with it.
#include "app/figures/pixel_blend.h"

// display scaled to out's size with the centre-aligned bilinear mapping of Direct2D's linear interpolation (a plain
// copy at the same size), opaque: the display image's fourth byte is not an alpha.
void ScaleLinearOpaque(const ConstPixelRows& display, const PixelRows& out);
