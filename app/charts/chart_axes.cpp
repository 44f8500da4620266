/*
 * Turns a client rectangle into plot geometry and maps between pixels and values, keeping no state
 * between calls. TicksAlong places the ticks, and XValueAt or YValueAt turns such a position back
 * into the number for its label. HistogramOutline relies on the clamped bin count and the largest
 * count that MakeHistogramView stored, so the view has to be made first. The view only points into
 * the caller's arrays, which must outlive it.
 */
#include "app/charts/chart_axes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

ChartLayout ChartLayoutOf(int l, int t, int r, int b) {
    ChartLayout out;
    out.chart = RectF(l, t + 50, r, b);
    // A 600 x 400 client at the origin gives a plot from (70, 60) to (575, 360). A client under 95
    // pixels wide gives a negative plot width, which the functions below have to expect.
    out.plot = RectF(l + 70, t + 60, r - 25, b - 40);
    out.title = RectF(l, t, r, t + 40);
    return out;
}

std::vector<float> TicksAlong(float start, float length, float spacing, int direction) {
    std::vector<float> ticks;
    // Written as negated comparisons so that NaN is turned away too.
    if (!(length > 0.0f) || !(spacing > 0.0f)) return ticks;
    const int n = std::max(1, static_cast<int>(length / spacing));
    // The step is stretched so that the last tick lands on the far end: 505 pixels at spacing 50
    // give n = 10 and a step of 50.5, so 11 ticks.
    const float step = length / static_cast<float>(n);
    for (int i = 0; i <= n; ++i) ticks.push_back(start + static_cast<float>(direction) * static_cast<float>(i) * step);
    return ticks;
}

std::vector<float> XTicks(const RectF& plot) { return TicksAlong(plot.left, plot.right - plot.left, 50.0f, 1); }
std::vector<float> YTicks(const RectF& plot) { return TicksAlong(plot.bottom, plot.bottom - plot.top, 35.0f, -1); }
std::vector<float> TimePlotXTicks(const RectF& plot) { return TicksAlong(plot.left, plot.right - plot.left, 80.0f, 1); }

float XValueAt(const RectF& plot, float x, float lo, float hi) {
    const float w = plot.right - plot.left;
    if (!(w > 0.0f)) return lo;
    // Not clamped: an x outside the plot gives a value outside lo..hi.
    return (x - plot.left) * (hi - lo) / w + lo;
}

float YValueAt(const RectF& plot, float y, float lo, float hi) {
    const float h = plot.bottom - plot.top;
    if (!(h > 0.0f)) return lo;
    // Measured up from the bottom because y grows downward: the bottom gives lo, the top hi.
    return (plot.bottom - y) * (hi - lo) / h + lo;
}

HistogramView MakeHistogramView(int bins, const int32_t* counts, const float* edges, int capacity) {
    HistogramView h;
    if (!counts || !edges) return h;
    // std::clamp needs a capacity of at least 0, and edges must hold one value more than the
    // clamped count.
    h.bins = std::clamp(bins, 0, capacity);
    h.counts = counts;
    h.edges = edges;
    if (h.bins == 0) return h;
    h.min = edges[0];
    h.max = edges[h.bins];
    for (int i = 0; i < h.bins; ++i) h.maxCount = std::max(h.maxCount, counts[i]);
    return h;
}

std::vector<PointF> HistogramOutline(const RectF& plot, const HistogramView& h) {
    std::vector<PointF> points;
    const float w = plot.right - plot.left;
    const float ht = plot.bottom - plot.top;
    if (h.bins <= 0 || h.maxCount <= 0 || !(h.max > h.min) || !(w > 0.0f) || !(ht > 0.0f)) return points;
    const float yScale = ht / static_cast<float>(h.maxCount);
    const float xScale = w / (h.max - h.min);
    points.reserve(static_cast<size_t>(h.bins) + 2);
    points.push_back({plot.left, plot.bottom});
    // Each bin's point stands at its lower edge. Edges 10, 20, 30 with counts 2 and 4 on a plot
    // 100 wide and 80 high, from (0, 0), give (0, 80), (0, 40), (50, 0), (100, 80).
    for (int i = 0; i < h.bins; ++i)
        points.push_back(
            {plot.left + (h.edges[i] - h.min) * xScale, plot.bottom - static_cast<float>(h.counts[i]) * yScale});
    points.push_back({plot.right, plot.bottom});
    return points;
}

int HistogramCountLabel(const RectF& plot, float y, int32_t maxCount) {
    return static_cast<int>(YValueAt(plot, y, 0.0f, static_cast<float>(maxCount)));
}

Range SampleRange(const float* samples, int n) {
    // Reversed limits, so that the first ordinary sample replaces both.
    Range r{FLT_MAX, -FLT_MAX};
    if (!samples || n <= 0) return Range{};
    for (int i = 0; i < n; ++i) {
        r.min = std::min(r.min, samples[i]);
        r.max = std::max(r.max, samples[i]);
    }
    return r;
}

std::vector<PointF> ProfilePoints(const RectF& plot, const float* samples, int n) {
    std::vector<PointF> points;
    const float w = plot.right - plot.left;
    const float h = plot.bottom - plot.top;
    if (!samples || n <= 0 || !(w > 0.0f) || !(h > 0.0f)) return points;
    const Range r = SampleRange(samples, n);
    const float xStep = w / static_cast<float>(n);
    const bool flat = !(r.max > r.min);
    const float yScale = flat ? 0.0f : h / (r.max - r.min);
    points.reserve(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        const float y = flat ? plot.top + h * 0.5f : plot.bottom - (samples[j] - r.min) * yScale;
        points.push_back({plot.left + static_cast<float>(j) * xStep, y});
    }
    return points;
}

int ProfileIndexLabel(const RectF& plot, float x, int n) {
    if (n <= 1) return 0;
    // Scaled to n - 1 so that the right edge reads the last index; fractions are cut off.
    return static_cast<int>(XValueAt(plot, x, 0.0f, static_cast<float>(n - 1)));
}

int WaveformColumnLabel(const RectF& plot, float x, int x1, int x2) {
    return static_cast<int>(XValueAt(plot, x, static_cast<float>(x1), static_cast<float>(x2)));
}
