/*
 * Decides where and when the image view's overlays appear, without drawing anything. The blink
 * cycle and the two refresh rules compare a passed-in clock with times kept between paints, so
 * their answers depend on being called at each paint. VisiblePixels yields the span that
 * FindVisibleExtremes scans, and MarkerPoint can turn a pixel found there into a screen point. The
 * remaining functions place boxes from the client or cell rectangle alone.
 */
#include "overlay_rules.h"

#include "app/foundation/my_helper.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr DWORD kBlinkPhaseMs = 500;
}

RectF LogoRect(const RectF& c, float w, float h) {
    if (w <= 0.0f || h <= 0.0f) return RectF();
    const float aspect = w / h;
    const float cx = float(int(c.left + c.right) / 2), cy = float(int(c.top + c.bottom) / 2);
    RectF r(cx - float(int(w) / 2), cy - float(int(h) / 2), cx - float(int(w) / 2) + w, cy - float(int(h) / 2) + h);
    const float clientW = c.right - c.left, clientH = c.bottom - c.top;
    // A logo of 1200 x 300 in a client of 1000 x 500 is wider than 900, so it becomes 900 x 225
    // around the same middle line. The height test below then sees this narrowed rectangle, not
    // the natural size.
    if (r.right - r.left > clientW - 100.0f) {
        const float width = (c.right - 50.0f) - (c.left + 50.0f);
        const float height = width / aspect;
        r = RectF(c.left + 50.0f, cy - height / 2.0f, c.right - 50.0f, cy + height / 2.0f);
    }
    if (r.bottom - r.top > clientH - 60.0f) {
        const float height = clientH;
        const float width = height * aspect;
        r = RectF(cx - width / 2.0f, c.top, cx + width / 2.0f, c.bottom);
    }
    return r;
}

float LogoOpacity(float effectValue) {
    if (effectValue <= 0.0f) return 0.0f;
    return std::min(effectValue / 100.0f, 1.0f);
}

void BlinkCycle::Reset(DWORD now) {
    cycle = -1;
    showing = 0;
    shownSince = darkSince = now;
}

// Moves at most one phase per call, so a long gap between paints skips no entry. Two entries run
// dark, 0, 1, dark. Without entries the state is cleared but darkSince stays, so an alarm that
// arrives more than 500 ms after it shows at once.
int BlinkCycle::Advance(int entries, DWORD now) {
    if (entries <= 0) {
        cycle = -1;
        showing = 0;
        return -1;
    }
    if (!showing) {
        // Unsigned subtraction survives the wrap of the tick count: now 100 and darkSince
        // 0xFFFFFF00 give 356 ms.
        if (DWORD(now - darkSince) > kBlinkPhaseMs) {
            showing = 1;
            cycle = 0;
            shownSince = now;
        }
    } else if (DWORD(now - shownSince) > kBlinkPhaseMs) {
        if (cycle + 1 < entries) {
            ++cycle;
            shownSince = now;
        } else {
            showing = 0;
            cycle = -1;
            darkSince = now;
        }
    }
    // Fewer effects than when this one started: the cycle starts over with the first.
    if (showing && cycle >= entries) cycle = 0;
    return showing ? cycle : -1;
}

// Only an elapsed interval restarts the timer; a refresh forced by panning or a level change
// leaves lastRefresh alone. A negative interval leaves just those forced refreshes.
bool MarkerRefreshDue(int interval, DWORD now, DWORD& lastRefresh, int panning, int level, int lastLevel) {
    if (interval == 0) return true;
    if (interval > 0 && DWORD(now - lastRefresh) > DWORD(interval)) {
        lastRefresh = now;
        return true;
    }
    return panning != 0 || level != lastLevel;
}

bool ReadoutRefreshDue(int interval, DWORD now, DWORD& lastRefresh) {
    if (interval <= 0 || DWORD(now - lastRefresh) > DWORD(interval)) {
        lastRefresh = now;
        return true;
    }
    return false;
}

PixelSpan VisiblePixels(const RectF& zoom, int width, int height) {
    PixelSpan s;
    s.x0 = std::clamp(int(std::trunc(zoom.left)), 0, std::max(width, 0));
    // The end is clamped from x0 upwards, so a zoom rectangle outside the image gives an empty
    // span and not a reversed one. Edges 10.4 and 20.2 give columns 10 up to but not including 21.
    s.x1 = std::clamp(int(std::ceil(zoom.right)), s.x0, std::max(width, 0));
    s.y0 = std::clamp(int(std::trunc(zoom.top)), 0, std::max(height, 0));
    s.y1 = std::clamp(int(std::ceil(zoom.bottom)), s.y0, std::max(height, 0));
    return s;
}

// The span must lie within the array, as VisiblePixels returns it. The first pixel seeds both
// extremes; an empty span or null data leaves found false.
PixelExtremes FindVisibleExtremes(const float* t, int width, const PixelSpan& s) {
    PixelExtremes e;
    if (!t) return e;
    for (int y = s.y0; y < s.y1; ++y) {
        const float* row = t + size_t(y) * size_t(width);
        for (int x = s.x0; x < s.x1; ++x) {
            const float v = row[x];
            if (!e.found) {
                e = {v, v, x, y, x, y, true};
                continue;
            }
            if (v < e.min) {
                e.min = v;
                e.minX = x;
                e.minY = y;
            }
            if (v > e.max) {
                e.max = v;
                e.maxX = x;
                e.maxY = y;
            }
        }
    }
    return e;
}

PointF MarkerPoint(const ViewGeometry& g, int x, int y, const RectF& client) {
    if (!g.zoomed) return {float(x) * g.fitScaleX, float(y) * g.fitScaleY};
    const RectF cell = ImageRectToScreen(g, RectF(float(x), float(y), float(x + 1), float(y + 1)));
    return MyHelper::ClampPointInRect(cell.Center(), client);
}

void CursorPixel(const ViewGeometry& g, PointF cursor, int& x, int& y) {
    const PointF p = ScreenToImage(g, cursor, nullptr, true);
    x = int(p.x);
    y = int(p.y);
    if (x >= g.imageWidth) x = g.imageWidth - 1;
    if (y >= g.imageHeight) y = g.imageHeight - 1;
    // The lower bound comes last, so an image size of 0, which gives -1 above, still ends at 0.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
}

RectF CursorBox(PointF cursor, const RectF& client) {
    RectF box(cursor.x - 50.0f, cursor.y + 20.0f, cursor.x + 50.0f, cursor.y + 70.0f);
    box = MyHelper::FitRectInside(box, client);
    return RectF(std::trunc(box.left), std::trunc(box.top), std::trunc(box.right), std::trunc(box.bottom));
}

// The box is w + 10 by h + 30, 10 px in from the right and top edges.
RectF ModeBox(const RectF& c, float w, float h) {
    return RectF(c.right - w - 20.0f, c.top + 10.0f, c.right - 10.0f, c.top + h + 40.0f);
}

RectF GridValueBox(const RectF& cell) {
    const float cx = cell.Center().x;
    RectF box(cx - 30.0f, cell.bottom - 30.0f, cx + 30.0f, cell.bottom - 10.0f);
    // Only the width gives way: a cell 40 wide gets a box 36 wide, still 20 high.
    if (cell.right - cell.left < 60.0f) {
        box.left = cell.left + 2.0f;
        box.right = cell.right - 2.0f;
    }
    return box;
}
