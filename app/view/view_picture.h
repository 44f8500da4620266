#pragma once
// The image view's picture on the CPU: the frame's display image scaled into the client as Direct2D's bitmap
// drawing scaled it (linear over the whole image, nearest neighbour over a zoomed part), opaque.
#include "app/figures/pixel_blend.h"
#include "app/view/view_geometry.h"

#include <cstdint>

// display: imageWidth x imageHeight pixels of blue, green, red and a fourth byte that is not an alpha; out: the
// client's size. A null display leaves black.
void ScaleToView(const uint8_t* display, const ViewGeometry& g, const PixelRows& out);
