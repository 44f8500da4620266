/*
 * Moves a rectangle or a point into bounds and steps rectangles and colours between two states,
 * each result a new value that leaves the inputs as they were.
 */
#include "app/foundation/animation_geometry.h"

namespace animation_geometry {

RectF FitRectInside(const RectF& rect, const RectF& bounds) {
    RectF r = rect;
    auto shift = [&r](float dx, float dy) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    };
    // The right and bottom corrections come last and so win when r is too large: -2 to 12 in
    // bounds 0 to 10 becomes 0 to 14, then -4 to 10.
    if (r.left < bounds.left) shift(bounds.left - r.left, 0);
    if (r.top < bounds.top) shift(0, bounds.top - r.top);
    if (r.right > bounds.right) shift(bounds.right - r.right, 0);
    if (r.bottom > bounds.bottom) shift(0, bounds.bottom - r.bottom);
    return r;
}

PointF ClampPointInRect(const PointF& point, const RectF& rect) {
    PointF p = point;
    if (p.x < rect.left) p.x = rect.left;
    if (p.y < rect.top) p.y = rect.top;
    if (p.x > rect.right) p.x = rect.right;
    if (p.y > rect.bottom) p.y = rect.bottom;
    return p;
}

RectF LerpRect(const RectF& from, const RectF& to, int a, int b) {
    if (b == 0) return to;
    auto lerp = [a, b](float f, float t) { return f + (t - f) * static_cast<float>(a) / static_cast<float>(b); };
    return RectF(lerp(from.left, to.left), lerp(from.top, to.top), lerp(from.right, to.right),
                 lerp(from.bottom, to.bottom));
}

int LerpColor(int from, int to, int step) {
    int result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int f = (from >> shift) & 0xFF, t = (to >> shift) & 0xFF;
        // The cast drops the fraction: 0 to 255 at step 5 is 127.5 and gives 127. Bits above the
        // third channel stay 0 in the result.
        int channel = static_cast<int>(f + (t - f) * step / 10.0) & 0xFF;
        result |= channel << shift;
    }
    return result;
}

}  // namespace animation_geometry
