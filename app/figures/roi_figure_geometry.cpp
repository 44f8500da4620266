/*
 * Finds where a segment crosses the edges of a pixel's rectangle and turns the crossings into one
 * marker point for a line or a polygon. Both marker functions go through ClipSegmentToRect and
 * choose by its count, since p1 is set only once there is a crossing and p2 only when there are
 * two. The bounds of a polygon are worked out apart from this, from its vertices.
 */
#include "app/figures/roi_figure_geometry.h"

#include <algorithm>

namespace {

bool Between(float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); }

}  // namespace

// A segment wholly inside r meets no edge and gives count 0, as does one of zero length.
ClipResult ClipSegmentToRect(PointF p1, PointF p2, const RectF& r) {
    ClipResult out;
    auto add = [&out](PointF p) {
        if (out.count == 0)
            out.p1 = p;
        else
            out.p2 = p;
        ++out.count;
    };
    if (p1.x == p2.x && p1.y == p2.y) return out;
    if (p1.x == p2.x) {
        if (p1.x < r.left || p1.x > r.right) return out;
        if (Between(r.top, p1.y, p2.y)) add({p1.x, r.top});
        if (Between(r.bottom, p1.y, p2.y)) add({p1.x, r.bottom});
        return out;
    }
    if (p1.y == p2.y) {
        if (p1.y < r.top || p1.y > r.bottom) return out;
        if (Between(r.left, p1.x, p2.x)) add({r.left, p1.y});
        if (Between(r.right, p1.x, p2.x)) add({r.right, p1.y});
        return out;
    }
    // Upright and level segments, which would divide by zero here or below, have returned. From
    // (0,0) to (4,2), m is 0.5 and c is 0, so an r from (1,0) to (3,4) is met at (1,0.5) and
    // (3,1.5).
    float m = (p2.y - p1.y) / (p2.x - p1.x);
    float c = p1.y - p1.x * m;
    auto tryPoint = [&](PointF p, bool onVerticalEdge) {
        if (out.count >= 2) return;
        bool inside = onVerticalEdge ? (p.y >= r.top && p.y <= r.bottom) : (p.x >= r.left && p.x <= r.right);
        if (inside && Between(p.x, p1.x, p2.x) && Between(p.y, p1.y, p2.y)) add(p);
    };
    tryPoint({r.left, r.left * m + c}, true);
    tryPoint({(r.top - c) / m, r.top}, false);
    tryPoint({r.right, r.right * m + c}, true);
    tryPoint({(r.bottom - c) / m, r.bottom}, false);
    return out;
}

PointF LineMarkerPoint(PointF c0, PointF c1, const RectF& pixel) {
    ClipResult clip = ClipSegmentToRect(c0, c1, pixel);
    if (clip.count == 2) return {(clip.p1.x + clip.p2.x) / 2.0f, (clip.p1.y + clip.p2.y) / 2.0f};
    if (clip.count == 1) return clip.p1;
    return {pixel.left, pixel.top};
}

// Right and bottom are the largest coordinates themselves, not one past them: (2,3) and (5,1) give
// 2, 1, 5, 3.
ROIRect BoundsOf(const __thermal_camera_isp_point__* pts, int count) {
    if (count <= 0) return ROIRect{};
    ROIRect b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < count; ++i) {
        b.left = std::min(b.left, pts[i].x);
        b.top = std::min(b.top, pts[i].y);
        b.right = std::max(b.right, pts[i].x);
        b.bottom = std::max(b.bottom, pts[i].y);
    }
    return b;
}

PointF PolygonMarkerPoint(const PointF* centres, int count, const RectF& pixel) {
    int meeting = 0;
    ClipResult hit;
    for (int i = 0; i < count; ++i) {
        // Edge 0 runs from the last vertex to the first, which closes the outline.
        ClipResult c = ClipSegmentToRect(centres[i == 0 ? count - 1 : i - 1], centres[i], pixel);
        if (c.count > 0) {
            ++meeting;
            hit = c;
        }
    }
    if (meeting == 1) {
        if (hit.count == 2) return {(hit.p1.x + hit.p2.x) / 2.0f, (hit.p1.y + hit.p2.y) / 2.0f};
        return hit.p1;
    }
    return pixel.Center();
}
