#pragma once
// The minimap's picture of the whole frame, made on the CPU once per new frame. Drawing the full frame scaled down
// to the pane would upload all of it and filter it on every paint; the thumbnail is the same picture at the pane's
// size: each pixel the bilinear sample of the frame at that pixel's centre, as a linear-filtered draw gives it.
// Pure: no window, no Direct2D.
#include "app/foundation/value_types.h"

#include <cstdint>
#include <vector>

// source: width x height pixels of 32-bit BGRA, rows packed; thumbnail receives thumbWidth x thumbHeight of them.
// Nothing happens when any size is not positive.
void DownscaleBilinear(const uint32_t* source, int width, int height, uint32_t* thumbnail, int thumbWidth,
                       int thumbHeight);

// A rectangle outlined one pixel wide on width x height pixels, on the pixels an aliased one-pixel Direct2D stroke
// of it covers (those whose centres lie within half a pixel of an edge, corners included); clipped to the pixels.
void StrokeAliasedRect(uint32_t* pixels, int width, int height, const RectF& r, uint32_t colour);
