#pragma once
// What moves in a chart, drawn on the chart's picture on the CPU: the data's shapes and the labels' texts. What
// stays (background, frame, controls, ticks, grid lines) is kept in layers under and over them (ChartViewBase), so
// that a chart following the live frames costs no Direct2D pass.
#include "app/charts/chart_draw.h"
#include "app/figures/cpu_shapes.h"

#include <cstdint>
#include <vector>

namespace chartcompose {

// The pixels an axis-aligned clip to the plot keeps.
PixelClip PlotClip(const PixelRows& picture, const RectF& plot);
// The area under the closed outline whose first and last points lie on the plot's bottom (a histogram), clipped
// to the plot.
void FillOutline(const PixelRows& picture, const std::vector<PointF>& outline, const RectF& plot, CLR colour);
// The one-pixel line through the points, clipped to the plot.
void Line(const PixelRows& picture, const std::vector<PointF>& points, const RectF& plot, CLR colour, Edges edges);
// The square canvas (0x00RRGGBB dots, alpha in the high byte, side x side) stretched over the plot, nearest pixel.
void Canvas(const PixelRows& picture, const uint32_t* canvas, int side, const RectF& plot);
// A vertical line one pixel wide at x from top to bottom, in dashes of three pixels with gaps of three, aliased.
void DashedColumn(const PixelRows& picture, float x, float top, float bottom, CLR colour, float opacity);
void Texts(const PixelRows& picture, const std::vector<chartdraw::ChartText>& texts);

}  // namespace chartcompose
