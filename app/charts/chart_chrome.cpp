/*
 * Paints the fixed parts of a chart into pixel rows supplied by the caller. PaintBackground covers
 * the client first; PaintUnderData and PaintOverData then add what belongs below and above the
 * data. The time plot takes its rectangles from TimePlotGeometryOf, the other kinds from
 * ChartLayoutOf. Both are worked out anew from the client size on each call, so layers painted for
 * the same size line up.
 */
#include "app/charts/chart_chrome.h"

#include "app/charts/chart_axes.h"
#include "app/charts/chart_draw.h"
#include "app/charts/time_plot_window.h"
#include "app/figures/cpu_shapes.h"

#include <algorithm>
#include <cmath>

namespace chartchrome {

namespace {

const CLR kBackgroundStart{24, 22, 37};
const CLR kBackgroundEnd{20, 20, 20};
const CLR kFrame{64, 62, 77};

// The gradient runs from the client's (1, 1) to its bottom-right corner, each pixel the colour at its middle's
// place along that line, interpolated straight between the two ends and clamped beyond them.
void PaintGradient(const PixelRows& layer, int clientWidth, int clientHeight) {
    // The gradient line starts at (1, 1), hence the - 1. span is its squared length, the divisor
    // that turns a projection onto it into a fraction from 0 to 1.
    const float dx = float(clientWidth) - 1.0f, dy = float(clientHeight) - 1.0f, span = dx * dx + dy * dy;
    // Only the loops are limited by the layer. The colours still follow the client's size, so a
    // smaller layer shows the same top-left pixels as a full one.
    const int right = std::min(layer.width, clientWidth), bottom = std::min(layer.height, clientHeight);
    const float r0 = float(kBackgroundStart.r), g0 = float(kBackgroundStart.g), b0 = float(kBackgroundStart.b);
    const float dr = float(kBackgroundEnd.r) - r0, dg = float(kBackgroundEnd.g) - g0,
                db = float(kBackgroundEnd.b) - b0;
    // Row 0 and column 0 are left out here; PaintFrame covers them.
    for (int y = 1; y < bottom; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(layer.data + size_t(y) * layer.stride);
        const float along = (float(y) - 0.5f) * dy;
        for (int x = 1; x < right; ++x) {
            // A pixel's middle is x + 0.5, which is x - 0.5 from the start. In a 101 x 101 client,
            // pixel (51, 51) gives (5050 + 5050) / 20000 = 0.505, and so the colour (22, 21, 28).
            const float t = span > 0.0f ? std::clamp(((float(x) - 0.5f) * dx + along) / span, 0.0f, 1.0f) : 0.0f;
            // Rounded half up: the levels are never negative.
            row[x] = 0xFF000000u | uint32_t(r0 + dr * t + 0.5f) << 16 | uint32_t(g0 + dg * t + 0.5f) << 8 |
                     uint32_t(b0 + db * t + 0.5f);
        }
    }
}

void PaintFrame(const PixelRows& layer, int clientWidth, int clientHeight) {
    // On pixel middles half a pixel in, so that all four edges land inside the window.
    const float right = float(clientWidth) - 0.5f, bottom = float(clientHeight) - 0.5f;
    // The corners belong to the rows: each column stops short of them.
    chartdraw::Line(layer, 0.0f, 0.5f, float(clientWidth), 0.5f, kFrame);
    chartdraw::Line(layer, 0.0f, bottom, float(clientWidth), bottom, kFrame);
    // With a height of 100, bottom is 99.5 and the column runs from 1 to 99, covering rows 1 to 98
    // between the two horizontal edges.
    chartdraw::Line(layer, 0.5f, 1.0f, 0.5f, bottom - 0.5f, kFrame);
    chartdraw::Line(layer, right, 1.0f, right, bottom - 0.5f, kFrame);
}

// The navigator's strip: filled, and framed on its four edges.
void PaintStrip(const PixelRows& layer, const RectF& strip) {
    // Filled before the edges are drawn, or the fill would cover their inner pixels.
    FillRect(layer, D2D1::RectF(strip.left, strip.top, strip.right, strip.bottom), CLR(24, 22, 37));
    const CLR c = chartdraw::kAxisLine;
    chartdraw::Line(layer, strip.left, strip.top, strip.right, strip.top, c);
    chartdraw::Line(layer, strip.right, strip.top, strip.right, strip.bottom, c);
    chartdraw::Line(layer, strip.left, strip.bottom, strip.right, strip.bottom, c);
    chartdraw::Line(layer, strip.left, strip.top, strip.left, strip.bottom, c);
}

}  // namespace

void PaintBackground(const PixelRows& layer, int clientWidth, int clientHeight) {
    if (!layer.data || clientWidth <= 0 || clientHeight <= 0) return;
    // The gradient must come first: it runs through the last row and column, which the frame then
    // paints over, and it leaves the first ones to the frame.
    PaintGradient(layer, clientWidth, clientHeight);
    PaintFrame(layer, clientWidth, clientHeight);
}

void PaintUnderData(ChartViewType type, const PixelRows& layer, int clientWidth, int clientHeight, bool axes) {
    if (!layer.data) return;
    // The time plot ignores axes: its strip and ticks are painted with or without a source.
    if (type == kChartTimePlot) {
        const TimePlotGeometry g = TimePlotGeometryOf(0, 0, clientWidth, clientHeight);
        PaintStrip(layer, g.strip);
        // These ticks hang 20 to 24 pixels below the plot, while the y ticks further down end 2
        // pixels left of it.
        for (const float x : TimePlotXTicks(g.plot))
            chartdraw::Line(layer, x, g.plot.bottom + 20.0f, x, g.plot.bottom + 24.0f, chartdraw::kAxisText);
        for (const float y : YTicks(g.plot))
            chartdraw::Line(layer, g.plot.left - 6.0f, y, g.plot.left - 2.0f, y, chartdraw::kAxisText);
        return;
    }
    if (axes)
        chartdraw::AxisTicks(layer, ChartLayoutOf(0, 0, clientWidth, clientHeight).plot, chartdraw::AxisLabels());
}

void PaintOverData(ChartViewType type, const PixelRows& layer, int clientWidth, int clientHeight, bool axes) {
    if (!layer.data) return;
    if (type == kChartTimePlot) {
        const RectF plot = TimePlotGeometryOf(0, 0, clientWidth, clientHeight).plot;
        const std::vector<float> xs = TimePlotXTicks(plot);
        // Starts at 1 because tick 0 lies on the plot's left edge, where a dashed line would run
        // along the border. The last tick does get a line, on the right edge.
        for (size_t i = 1; i < xs.size(); ++i)
            chartdraw::DashedLine(layer, xs[i], plot.top, xs[i], plot.bottom, chartdraw::kGrid, 0.8f);
        // Here too the first tick is skipped; YTicks counts upward, so it is the plot's bottom.
        const std::vector<float> ys = YTicks(plot);
        for (size_t i = 1; i < ys.size(); ++i)
            chartdraw::DashedLine(layer, plot.left, ys[i], plot.right, ys[i], chartdraw::kGrid, 0.8f);
        // Drawn after the grid so that the axis lines stay on top where dashes meet them.
        chartdraw::AxisLines(layer, plot);
        return;
    }
    const RectF plot = ChartLayoutOf(0, 0, clientWidth, clientHeight).plot;
    // Without a source only the grid is dropped; the axis lines below are drawn either way.
    if (axes) chartdraw::AxisGrid(layer, plot);
    chartdraw::AxisLines(layer, plot);
}

}  // namespace chartchrome
