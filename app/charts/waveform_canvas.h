#pragma once
// The waveform chart's picture: every pixel of a ROI as a dot, its column in
// the ROI's bounding rectangle across, its temperature up, on a square canvas
// of N x N pixels that the chart then stretches over its plot.
#include "app/foundation/value_types.h"

#include <cstdint>

// The canvas holds 1024 x 768 pixels; the largest square that fits is 886 x 886.
constexpr int kWaveformCanvasPixels = 1024 * 768;
constexpr int kWaveformMaxSide = 886;

// Inclusive image rectangle of a ROI.
struct PixelRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The ROI rectangle cut to the image; false when nothing of it lies inside
// (or it is inverted), so that no out-of-image pixel is ever read.
bool ClampToImage(const PixelRect& in, int width, int height, PixelRect& out);

// N = max(width, height) of the rectangle, no larger than the plot's smaller
// side (whole pixels) nor the canvas; 0 when nothing can be drawn.
int WaveformSide(const PixelRect& r, float plotWidth, float plotHeight);

// 0x00RRGGBB: the bytes blue, green, red, 0 in memory.
inline uint32_t PackCanvasColor(const CLR& c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

// Canvas row of temperature t: the hottest in row 0. An empty range puts every dot in the middle row.
int WaveformRow(float t, float min, float max, int side);
// Canvas column of image column x; a one-column rectangle puts every dot in the middle column.
int WaveformColumn(int x, int x1, int x2, int side);

struct WaveformInput {
    const float* temperatures = nullptr;  // one per image pixel
    const uint8_t* mask = nullptr;        // one per image pixel, non-zero inside the ROI
    int imageWidth = 0;
    int imageHeight = 0;
    PixelRect rect;
    float min = 0.0f;
    float max = 0.0f;
    uint32_t color = 0;
};
// Sets the dot of every masked pixel of the rectangle into canvas (side x
// side, pitch side); a later pixel overwrites an earlier one. Returns the dots set.
int PlotWaveformDots(const WaveformInput& in, uint32_t* canvas, int side);
