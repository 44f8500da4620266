#pragma once
// Arithmetic of the histogram, profile and waveform charts: plot layout, axis
// ticks and their labels, and the points of the drawn shapes. Pure functions
// over plain values; the chart windows only draw what these return.
#include "app/foundation/value_types.h"

#include <cstdint>
#include <vector>

// The rectangles of a chart from its client rectangle.
struct ChartLayout {
    RectF chart;
    RectF plot;
    RectF title;
};
// Histogram, profile and waveform: plot (l + 70, t + 60, r - 25, b - 40).
ChartLayout ChartLayoutOf(int l, int t, int r, int b);

// Tick positions along an axis of the given length, one every `spacing`
// pixels or more: n = trunc(length / spacing) steps, at least 1 so that a
// small plot still shows its two ends. Empty when the length is not positive.
std::vector<float> TicksAlong(float start, float length, float spacing, int direction);
// Along x from the plot's left (50 px), along y up from its bottom (35 px).
std::vector<float> XTicks(const RectF& plot);
std::vector<float> YTicks(const RectF& plot);
// The time plot's x ticks, under its time labels (80 px).
std::vector<float> TimePlotXTicks(const RectF& plot);

// The value under an axis position between lo and hi (linear over the plot).
float XValueAt(const RectF& plot, float x, float lo, float hi);
float YValueAt(const RectF& plot, float y, float lo, float hi);

// Histogram: the bins of the frame's result and the range they were made over.
struct HistogramView {
    int bins = 0;
    const int32_t* counts = nullptr;
    const float* edges = nullptr;  // bins + 1 values
    float min = 0.0f;
    float max = 0.0f;
    int32_t maxCount = 0;
};
// bins is clamped to 0..capacity; min and max are the first and last edge.
HistogramView MakeHistogramView(int bins, const int32_t* counts, const float* edges, int capacity);
// The closed outline of the filled area: (left, bottom), one point per bin,
// (right, bottom). Empty when there is nothing meaningful to fill (no bins, no
// counts or an empty range).
std::vector<PointF> HistogramOutline(const RectF& plot, const HistogramView& h);
// The count shown at a y tick.
int HistogramCountLabel(const RectF& plot, float y, int32_t maxCount);

// Profile: one point per sample, the last one step short of the right edge.
// Equal samples give a flat line at mid-height.
struct Range {
    float min = 0.0f;
    float max = 0.0f;
};
Range SampleRange(const float* samples, int n);
std::vector<PointF> ProfilePoints(const RectF& plot, const float* samples, int n);
// The sample index under an x tick.
int ProfileIndexLabel(const RectF& plot, float x, int n);
// The image column under an x tick of the waveform chart.
int WaveformColumnLabel(const RectF& plot, float x, int x1, int x2);
