/*
 * Turns the zoom rectangle from image pixels into minimap pixels and back. The outline and the
 * press test only scale it forward; a drag scales it, places it under the pointer and divides
 * back. If either scale is zero the rectangle passes through unscaled, which also keeps the
 * division defined.
 */
#include "minimap_model.h"

#include <cmath>

namespace {

RectF Scale(const RectF& r, float sx, float sy) {
    if (sx == 0.0f || sy == 0.0f) return r;
    return RectF(r.left * sx, r.top * sy, r.right * sx, r.bottom * sy);
}

RectF Unscale(const RectF& r, float sx, float sy) {
    if (sx == 0.0f || sy == 0.0f) return r;
    return RectF(r.left / sx, r.top / sy, r.right / sx, r.bottom / sy);
}

}  // namespace

RectF MinimapOutline(const RectF& zoom, float sx, float sy) {
    RectF r = Scale(zoom, sx, sy);
    if (r.left == 0.0f) r.left = 1.0f;
    if (r.top == 0.0f) r.top = 1.0f;
    return r;
}

bool MinimapPressHits(const RectF& zoom, float sx, float sy, PointF p) {
    const RectF whole(std::trunc(zoom.left), std::trunc(zoom.top), std::trunc(zoom.right), std::trunc(zoom.bottom));
    const RectF r = Scale(whole, sx, sy);
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

RectF MinimapDrag(const RectF& zoom, float sx, float sy, PointF p, PointF grab, int width, int height) {
    const RectF s = Scale(zoom, sx, sy);
    const float cw = s.right - s.left, ch = s.bottom - s.top;
    const float left = p.x - grab.x, top = p.y - grab.y;
    RectF r = Unscale(RectF(left, top, left + cw, top + ch), sx, sy);
    const float w = zoom.right - zoom.left, h = zoom.bottom - zoom.top;
    const float W = float(width), H = float(height);
    // The size is taken from zoom itself, so an edge that is pushed back carries no rounding from
    // the round trip. With W 640 and w 200, a right edge at 700 becomes 440 to 640.
    if (r.left < 0.0f) {
        r.left = 0.0f;
        r.right = w;
    }
    if (r.top < 0.0f) {
        r.top = 0.0f;
        r.bottom = h;
    }
    if (r.right > W) {
        r.left = W - w;
        r.right = W;
    }
    if (r.bottom > H) {
        r.top = H - h;
        r.bottom = H;
    }
    return r;
}
