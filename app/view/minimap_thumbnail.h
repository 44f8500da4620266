#pragma once
// The minimap's picture of the whole frame, made on the CPU once per new frame. Drawing the full frame scaled down
// to the pane would upload all of it and filter it on every paint; the thumbnail is the same picture at the pane's
// size: each pixel the bilinear sample of the frame at that pixel's centre, as a linear-filtered draw gives it.
// Pure: no window, no Direct2D.
#include <cstdint>
#include <vector>

// source: width x height pixels of 32-bit BGRA, rows packed; thumbnail receives thumbWidth x thumbHeight of them.
// Nothing happens when any size is not positive.
void DownscaleBilinear(const uint32_t* source, int width, int height, uint32_t* thumbnail, int thumbWidth,
                       int thumbHeight);
