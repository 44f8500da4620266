/*
 * Holds the geometry for hitting, resizing, moving and editing regions of interest. Rectangles are
 * moved by setting their corner and then fitting them into the image at whole pixels; lines and
 * polygons borrow this by moving their bounding box and carrying their points along. Rectangle
 * handles and line corners share one numbering, clockwise from the top-left, which ResizeRect,
 * RectHandleAnchors, CornerCode and CornerOf must agree on. Polygon edges are numbered by their
 * end vertex, which ties FindInsertSpot to InsertPolygonVertex.
 */
#include "app/view/roi/roi_geometry.h"

#include "app/foundation/my_helper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

RectF ImageBounds(int width, int height) {
    // The far edges are the last pixel indices, so an image 640 wide reaches to 639.
    return RectF(0.0f, 0.0f, static_cast<float>(width - 1), static_cast<float>(height - 1));
}

ROIRect FitInside(const ROIRect& r, int width, int height) {
    RectF f = MyHelper::FitRectInside(RectF(r.left, r.top, r.right, r.bottom), ImageBounds(width, height));
    return ROIRect{static_cast<int>(f.left), static_cast<int>(f.top), static_cast<int>(f.right),
                   static_cast<int>(f.bottom)};
}

}  // namespace

IPoint ToPixel(PointF p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

// Projects onto the endless line, so the result may lie beyond a or b; callers that need the
// segment check this themselves. Two equal points give a, which avoids dividing by zero.
PointF ProjectPointOnLine(PointF a, PointF b, PointF q) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = dx * dx + dy * dy;
    if (len == 0.0f) return a;
    float t = ((q.y - a.y) * dy + (q.x - a.x) * dx) / len;
    return {a.x + t * dx, a.y + t * dy};
}

InsertSpot FindInsertSpot(const __thermal_camera_isp_point__* points, int count, IPoint q) {
    InsertSpot out;
    if (count >= kMaxROIPoints || count < 2) return out;
    float best = FLT_MAX;
    PointF fq{static_cast<float>(q.x), static_cast<float>(q.y)};
    for (int i = 0; i < count; ++i) {
        // Edge i runs from vertex i - 1 to vertex i, and edge 0 closes the polygon from the last
        // vertex to the first.
        const auto& pa = points[i == 0 ? count - 1 : i - 1];
        const auto& pb = points[i];
        PointF a{static_cast<float>(pa.x), static_cast<float>(pa.y)};
        PointF b{static_cast<float>(pb.x), static_cast<float>(pb.y)};
        if (a.x == b.x && a.y == b.y) continue;
        PointF p = ProjectPointOnLine(b, a, fq);
        // The fraction along the edge is read from x unless the edge is vertical, where x would
        // divide by zero. Both ends are excluded, so a spot has to fall strictly between the
        // vertices.
        float t = a.x != b.x ? (p.x - b.x) / (a.x - b.x) : (p.y - b.y) / (a.y - b.y);
        if (!(t > 0.0f && t < 1.0f)) continue;
        float d = std::hypot(fq.x - p.x, fq.y - p.y);
        if (d > 7.0f) continue;
        out.found = 1;
        // The strict comparison lets the lower-numbered edge win when two are equally near.
        if (d < best) {
            best = d;
            out.segment = i;
            out.point = ToPixel(p);
        }
    }
    return out;
}

RectF HandleSquare(PointF a) { return RectF(a.x - 8.0f, a.y - 8.0f, a.x + 8.0f, a.y + 8.0f); }

int HitTestHandleSquares(const RectF* squares, int count, PointF p) {
    for (int i = 0; i < count; ++i) {
        const RectF& s = squares[i];
        if (p.x >= s.left && p.x <= s.right && p.y >= s.top && p.y <= s.bottom) return i;
    }
    return -1;
}

bool SpotBoxContains(PointF a, PointF b, PointF p) {
    float w = b.x - a.x;
    // A spot narrower than 10 is widened to 10: a width of 4 gives a margin of 3 on each side. The
    // margin comes from the width and serves both axes, and a must be the top-left corner.
    float m = w >= 10.0f ? 0.0f : (10.0f - w) / 2.0f;
    return p.x >= a.x - m && p.x <= b.x + m && p.y >= a.y - m && p.y <= b.y + m;
}

IPoint ClampSpot(IPoint p, int width, int height, bool block) {
    // A block keeps one pixel free on every side, so x runs 1 to 638 in an image 640 wide, against
    // 0 to 638 + 1 for a single pixel.
    int lo = block ? 1 : 0;
    int hiX = block ? width - 2 : width - 1, hiY = block ? height - 2 : height - 1;
    return {std::max(lo, std::min(p.x, hiX)), std::max(lo, std::min(p.y, hiY))};
}

ROIRect RubberBand(IPoint anchor, IPoint c) {
    return ROIRect{std::min(anchor.x, c.x), std::min(anchor.y, c.y), std::max(anchor.x, c.x), std::max(anchor.y, c.y)};
}

ROIRect NormalizeRect(ROIRect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// Moves the grabbed edge or corner to p and returns the handle to hold from then on, since
// dragging past the opposite side turns the rectangle over. From 10,10 to 50,50, handle 0 pulled
// to 60,20 returns 2: the sides become 50 and 60, and the pointer now holds the top-right corner.
// The crossing tests need the sides as they were before the change.
int ResizeRect(ROIRect& r, int grabbed, IPoint p) {
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    int next = grabbed;
    switch (grabbed) {
        case 0:
            if (p.x > R)
                next = p.y <= B ? 2 : 4;
            else if (p.y > B)
                next = 6;
            r.left = p.x, r.top = p.y;
            break;
        case 1:
            if (p.y > B) next = 5;
            r.top = p.y;
            break;
        case 2:
            if (p.x < L)
                next = p.y <= B ? 0 : 6;
            else if (p.y > B)
                next = 4;
            r.right = p.x, r.top = p.y;
            break;
        case 3:
            if (p.x < L) next = 7;
            r.right = p.x;
            break;
        case 4:
            if (p.x < L)
                next = p.y >= T ? 6 : 0;
            else if (p.y < T)
                next = 2;
            r.right = p.x, r.bottom = p.y;
            break;
        case 5:
            if (p.y < T) next = 1;
            r.bottom = p.y;
            break;
        case 6:
            if (p.x > R)
                next = p.y >= T ? 4 : 2;
            else if (p.y < T)
                next = 0;
            r.left = p.x, r.bottom = p.y;
            break;
        case 7:
            if (p.x > R) next = 3;
            r.left = p.x;
            break;
        default: break;
    }
    r = NormalizeRect(r);
    return next;
}

ROIRect MoveRectTo(const ROIRect& r, IPoint topLeft, int width, int height) {
    int w = r.right - r.left, h = r.bottom - r.top;
    return FitInside(ROIRect{topLeft.x, topLeft.y, topLeft.x + w, topLeft.y + h}, width, height);
}

ROIRect RecentreRect(const ROIRect& r, IPoint c, int width, int height) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // Halves are whole numbers, so an odd width or height puts the centre half a pixel off c.
    return MoveRectTo(r, {c.x - w / 2, c.y - h / 2}, width, height);
}

void RectHandleAnchors(const RectF& s, PointF a[8]) {
    float cx = (s.left + s.right) / 2.0f, cy = (s.top + s.bottom) / 2.0f;
    a[0] = {s.left, s.top};
    a[1] = {cx, s.top};
    a[2] = {s.right, s.top};
    a[3] = {s.right, cy};
    a[4] = {s.right, s.bottom};
    a[5] = {cx, s.bottom};
    a[6] = {s.left, s.bottom};
    a[7] = {s.left, cy};
}

IPoint LineClickEnd(IPoint start, int width) {
    return start.x + 3 < width ? IPoint{start.x + 3, start.y} : IPoint{start.x - 3, start.y};
}

ROIRect BoxOf(IPoint a, IPoint b) { return RubberBand(a, b); }

// Tells which corner of its box a line end occupies, so that the line can be rebuilt after the box
// has moved. On a flat box several corners coincide and the first match wins; a point on no corner
// counts as 0.
int CornerCode(IPoint p, const ROIRect& box) {
    if (p.x == box.left && p.y == box.top) return 0;
    if (p.x == box.right && p.y == box.top) return 2;
    if (p.x == box.right && p.y == box.bottom) return 4;
    if (p.x == box.left && p.y == box.bottom) return 6;
    return 0;
}

IPoint CornerOf(const ROIRect& box, int code) {
    switch (code) {
        case 2: return {box.right, box.top};
        case 4: return {box.right, box.bottom};
        case 6: return {box.left, box.bottom};
        default: return {box.left, box.top};
    }
}

// The codes must describe these same ends, as CornerCode gives them for their box; otherwise the
// line would come back on the other diagonal.
void MoveLineTo(IPoint ends[2], const int codes[2], IPoint topLeft, int width, int height) {
    ROIRect moved = MoveRectTo(BoxOf(ends[0], ends[1]), topLeft, width, height);
    ends[0] = CornerOf(moved, codes[0]);
    ends[1] = CornerOf(moved, codes[1]);
}

bool LineHit(PointF c0, PointF c1, PointF p, PointF pixelSize) {
    const double reachX = pixelSize.x / 2.0 + kLineHitTolerance, reachY = pixelSize.y / 2.0 + kLineHitTolerance;
    // The distance below is measured to the endless line, so points past the ends have to be
    // turned away first. The reach includes half a pixel's size on screen.
    if (p.x < std::min(c0.x, c1.x) - reachX || p.x > std::max(c0.x, c1.x) + reachX) return false;
    if (p.y < std::min(c0.y, c1.y) - reachY || p.y > std::max(c0.y, c1.y) + reachY) return false;
    double dx = double(c1.x) - c0.x, dy = double(c1.y) - c0.y;
    double len = std::sqrt(dx * dx + dy * dy);
    double px = double(p.x) - c0.x, py = double(p.y) - c0.y;
    // A zero-length line is a point: the distance to its centre.
    double d = len == 0.0 ? std::sqrt(px * px + py * py) : std::fabs(dx * py - dy * px) / len;
    return d <= kLineHitTolerance;
}

void MovePolygon(__thermal_camera_isp_point__* pts, int count, const IPoint* offsets, IPoint cursor, int width,
                 int height) {
    // Each offset is the cursor less the vertex, as taken when the move began. Every vertex is
    // placed first, possibly outside the image.
    for (int i = 0; i < count; ++i) pts[i] = {cursor.x - offsets[i].x, cursor.y - offsets[i].y};
    ROIRect box = BoundsOf(pts, count);
    ROIRect fitted = FitInside(box, width, height);
    // One shift for all vertices keeps the shape: a box whose left is at -4 is fitted to 0, so
    // each x gains 4.
    int dx = fitted.left - box.left, dy = fitted.top - box.top;
    for (int i = 0; i < count; ++i) pts[i] = {pts[i].x + dx, pts[i].y + dy};
}

void PlacePolygon(__thermal_camera_isp_point__* pts, int count, IPoint cursor, int width, int height) {
    if (count <= 0) return;
    ROIRect box = BoundsOf(pts, count);
    IPoint c{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    // The array is fixed, so count must not exceed kMaxROIPoints.
    IPoint offsets[kMaxROIPoints];
    for (int i = 0; i < count; ++i) offsets[i] = {c.x - pts[i].x, c.y - pts[i].y};
    ROIRect moved = RecentreRect(box, cursor, width, height);
    IPoint c2{(moved.left + moved.right) / 2, (moved.top + moved.bottom) / 2};
    for (int i = 0; i < count; ++i) pts[i] = {c2.x - offsets[i].x, c2.y - offsets[i].y};
}

bool InsertPolygonVertex(__thermal_camera_isp_point__* pts, int& count, int segment, IPoint point) {
    if (count >= kMaxROIPoints || count < 0 || segment < 0 || segment > count) return false;
    // Edge 0 is the closing edge, so its new vertex goes at the end; for another edge it goes in
    // front of that edge's end vertex. The array needs room for one more point.
    int at = segment == 0 ? count : segment;
    // Shifting from the back keeps each point from being overwritten before it is copied.
    for (int i = count; i > at; --i) pts[i] = pts[i - 1];
    pts[at] = {point.x, point.y};
    ++count;
    return true;
}

// Compares p with the last vertex but one, leaving out the final entry; fewer than two points
// repeat nothing.
bool RepeatsFixedVertex(const __thermal_camera_isp_point__* pts, int count, IPoint p) {
    return count >= 2 && pts[count - 2].x == p.x && pts[count - 2].y == p.y;
}

// Closes the gap and keeps the order of the rest. No minimum number of vertices is held here, so a
// caller that needs one must check first.
bool DeletePolygonVertex(__thermal_camera_isp_point__* pts, int& count, int vertex) {
    if (vertex < 0 || vertex >= count) return false;
    for (int i = vertex; i + 1 < count; ++i) pts[i] = pts[i + 1];
    --count;
    return true;
}

