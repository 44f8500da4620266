#pragma once
// Where a ROI's parts land on a target: the extremes' markers on a line or a polygon, the bounds of a polygon.
// Pure functions over plain values, shared by the live view and the exported picture.
#include "app/records/camera_records.h"
#include "app/foundation/value_types.h"

struct IPoint {
    int x = 0;
    int y = 0;
};
inline bool operator==(const IPoint& a, const IPoint& b) { return a.x == b.x && a.y == b.y; }

struct ClipResult {
    int count = 0;
    PointF p1;
    PointF p2;
};
// Where the segment p1-p2 meets the edges of r (all tests inclusive): at most two points.
ClipResult ClipSegmentToRect(PointF p1, PointF p2, const RectF& r);

// Where the line's min/max marker goes on a pixel's screen rectangle: the midpoint of two crossings, the one
// crossing, or the rectangle's top-left corner.
PointF LineMarkerPoint(PointF centre0, PointF centre1, const RectF& pixel);

ROIRect BoundsOf(const __thermal_camera_isp_point__* points, int count);
// The min/max marker point of the polygon: the crossing of the one edge that meets the pixel rectangle, else
// the rectangle's centre. centres are the vertex pixel centres on screen.
PointF PolygonMarkerPoint(const PointF* centres, int count, const RectF& pixel);
