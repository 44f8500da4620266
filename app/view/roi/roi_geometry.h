#pragma once
// The arithmetic of the ROI shapes in image pixels and client points: projections, handle squares, the
// rectangle's rubber band and resize hand-over, moves that keep a shape inside the image, the line's corners and
// hit test, the polygon's vertex edits. Pure functions over plain values, shared by the shape objects and their
// tests; where the drawn figure puts its parts is app/figures' roi_figure_geometry.h.
#include "app/figures/roi_figure_geometry.h"
#include "app/records/camera_records.h"
#include "app/foundation/value_types.h"

inline bool operator==(const ROIRect& a, const ROIRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An image point truncated to whole pixels.
IPoint ToPixel(PointF p);

// Foot of the perpendicular from q on the line through a and b (a itself when a == b).
PointF ProjectPointOnLine(PointF a, PointF b, PointF q);


// The polygon edge closest to q (image pixels) on which a new vertex may go: strictly between its ends and at
// most 7 pixels away. Edge i runs from vertex i - 1 (the last for i = 0) to vertex i.
struct InsertSpot {
    int found = 0;
    int segment = -1;
    IPoint point;
};
InsertSpot FindInsertSpot(const __thermal_camera_isp_point__* points, int count, IPoint q);

// A 16 x 16 handle square centred on a client point, and the first of count squares that holds p (edges
// included); -1 when none does.
RectF HandleSquare(PointF anchor);
int HitTestHandleSquares(const RectF* squares, int count, PointF p);

// The clickable box of a spot's screen rectangle [a, b]: at least 10 client pixels wide.
bool SpotBoxContains(PointF a, PointF b, PointF p);
// A spot stays on the image; a 3x3 block's centre one pixel inside it.
IPoint ClampSpot(IPoint p, int width, int height, bool block);

// Rectangle and ellipse, all in image pixels with right and bottom inclusive.
ROIRect RubberBand(IPoint anchor, IPoint corner);
ROIRect NormalizeRect(ROIRect r);
// Moves the sides that handle `grabbed` (0 top-left, clockwise to 7 left-centre) follows to p; when p crosses
// the opposite side the grab passes to the mirrored handle, which is returned.
int ResizeRect(ROIRect& r, int grabbed, IPoint p);
// The rectangle with its top-left at topLeft, size kept, moved inside (0, 0, W - 1, H - 1).
ROIRect MoveRectTo(const ROIRect& r, IPoint topLeft, int width, int height);
// The rectangle centred on c (integer halves), size kept, inside the image.
ROIRect RecentreRect(const ROIRect& r, IPoint c, int width, int height);
// The eight handle anchors of a screen rectangle: corners and edge midpoints clockwise from the top-left.
void RectHandleAnchors(const RectF& s, PointF anchors[8]);

// Line.
// The end of a line made by a click without a drag: three pixels right, or left near the right edge.
IPoint LineClickEnd(IPoint start, int width);
// The corner (0 top-left, 2 top-right, 4 bottom-right, 6 bottom-left) of the box that p sits on.
int CornerCode(IPoint p, const ROIRect& box);
IPoint CornerOf(const ROIRect& box, int code);
ROIRect BoxOf(IPoint a, IPoint b);
// The box of both ends moved to topLeft (inside the image), each end to its corner of the moved box.
void MoveLineTo(IPoint ends[2], const int codes[2], IPoint topLeft, int width, int height);
// The grab tolerance around a line, in client pixels.
constexpr double kLineHitTolerance = 5.0;
// Whether client point p lies within the tolerance of the drawn segment between the two end pixels' centres and
// inside the box of those pixels on screen (pixelSize each) widened by the tolerance. Unwidened, a horizontal
// line's box is a single pixel row, and only a cursor on that very row could grab it.
bool LineHit(PointF centre0, PointF centre1, PointF p, PointF pixelSize);

// Polygon.
// Every vertex = cursor - its offset, then the whole shape shifted inside the image.
void MovePolygon(__thermal_camera_isp_point__* points, int count, const IPoint* offsets, IPoint cursor, int width,
                 int height);
// The shape re-centred on the cursor (integer centres), inside the image.
void PlacePolygon(__thermal_camera_isp_point__* points, int count, IPoint cursor, int width, int height);
// Vertex `segment` becomes point (segment 0: appended after the last); false at 20 vertices.
bool InsertPolygonVertex(__thermal_camera_isp_point__* points, int& count, int segment, IPoint point);
// While drawing, the last of count vertices follows the pointer and the one before it was fixed by the last
// click: true when a click at p lands on that fixed vertex again (a double click, a second press in place),
// which must add no vertex on top of it.
bool RepeatsFixedVertex(const __thermal_camera_isp_point__* points, int count, IPoint p);
// False when vertex is not one of the count.
bool DeletePolygonVertex(__thermal_camera_isp_point__* points, int& count, int vertex);
