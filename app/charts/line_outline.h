#pragma once
// The area a chart's line covers, as figures to fill. A stroked path joins its segments with mitres, and a
// dense, noisy line (more samples than pixels, each step a fraction of a pixel with its own rise and fall)
// turns almost back on itself at many joints: their mitres shoot out as spikes several pixels long, which look
// like the line folding back. Windows cuts a mitre at ten half-widths; Wine ignores the stroke style's join and
// its limit, and strokes segments shorter than a pixel with spikes of its own. The figures below are the line
// with bevelled joints, built here, so that it looks the same on every platform. Pure: plain points in, plain
// points out.
#include "app/foundation/value_types.h"

#include <vector>

// The line as consecutive pieces, each piece's first point the previous one's last, cut where the line turns by
// more than 90 degrees. Repeated points are dropped. Nothing for fewer than two distinct points.
std::vector<std::vector<PointF>> SplitAtSharpTurns(const std::vector<PointF>& points);

// The outline of each piece (its left side forward, its right side back, bevelled at every joint) and, where
// two pieces meet, the triangle that closes the gap on the outer side. Every corner lies within width / 2 of a
// point of the line, and all figures wind alike, so a fill with the winding rule covers the line once.
std::vector<std::vector<PointF>> LineOutlines(const std::vector<PointF>& points, float width);
