#pragma once
// What stays of a chart that is not a control (its background and frame, the ticks, the time plot's strip, the
// dashed grid and the axis lines), painted on the CPU into the chart's kept layers: with the pixels and colours
// Direct2D's aliased drawing gives them, without a Direct2D primitive, so that a resize costs no drawing lock.
// Each paints the client of clientWidth x clientHeight clipped to the rows given, whose first pixel is the
// client's top-left one (a part of the client at its top left, or all of it).
#include "app/charts/chart_types.h"
#include "app/figures/pixel_blend.h"

namespace chartchrome {

// The background gradient and the frame on the client's outermost pixels; every pixel is painted opaque.
void PaintBackground(const PixelRows& layer, int clientWidth, int clientHeight);
// What the kind shows under its data (ticks, the time plot's navigator strip) and over it (the dashed grid, the
// axis lines). axes: the chart reads a source; without one the plot shows its axis lines alone.
void PaintUnderData(ChartViewType type, const PixelRows& layer, int clientWidth, int clientHeight, bool axes);
void PaintOverData(ChartViewType type, const PixelRows& layer, int clientWidth, int clientHeight, bool axes);

}  // namespace chartchrome
