/*
 * Does the level bar's arithmetic apart from window and camera: it places the plot, converts
 * between temperature and x, and changes a SpanState for drags and typed values. Callers pass
 * their state by reference and store the result themselves. AxisX and AxisT are inverses over the
 * same window, and the drags build on them. Functions that move one end keep the range at least 1
 * degree wide.
 */
#include "level_span_model.h"

#include "qvlink/qvlink.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

// A cell of 800 by 200 at the origin gives outer 0 to 800 by 0 to 160, inner 10 to 790 by 10 to
// 150, and a low box from 5 to 90 across.
SpanLayout LayoutSpan(const RectF& cell) {
    SpanLayout l;
    l.outer = RectF(cell.left, cell.top, cell.right, cell.bottom - 40.0f);
    l.inner = RectF(l.outer.left + 10.0f, l.outer.top + 10.0f, l.outer.right - 10.0f, l.outer.bottom - 10.0f);
    l.lowBox = RectF(l.inner.left - 5.0f, l.inner.top - 5.0f, l.inner.left + 80.0f, l.inner.top + 25.0f);
    l.highBox = RectF(l.inner.right - 80.0f, l.inner.top - 5.0f, l.inner.right + 5.0f, l.inner.top + 25.0f);
    return l;
}

// Guards the divisions in AxisX and AxisT against a plot or a window of zero width.
bool AxisUsable(const RectF& inner, const SpanState& s) {
    return inner.right > inner.left && s.windowHigh > s.windowLow;
}

// With inner from 10 to 790 and a window of 20 to 40, 25 degrees falls at x 205. Temperatures
// outside the window give an x outside the plot.
float AxisX(const RectF& inner, const SpanState& s, float t) {
    if (!AxisUsable(inner, s)) return inner.left;
    return inner.left + (t - s.windowLow) * (inner.right - inner.left) / (s.windowHigh - s.windowLow);
}

float AxisT(const RectF& inner, const SpanState& s, float x) {
    if (!AxisUsable(inner, s)) return s.windowLow;
    return s.windowLow + (x - inner.left) * (s.windowHigh - s.windowLow) / (inner.right - inner.left);
}

// Leaves a usable window alone. Otherwise it tries the range with 5 degrees on both sides, then
// the limits, and last 10 degrees around rangeLow, which works even when everything is zero.
void RepairWindow(SpanState& s) {
    if (s.windowHigh > s.windowLow) return;
    if (s.rangeHigh > s.rangeLow) {
        s.windowLow = s.rangeLow - 5.0f;
        s.windowHigh = s.rangeHigh + 5.0f;
    } else if (s.limitHigh > s.limitLow) {
        s.windowLow = s.limitLow;
        s.windowHigh = s.limitHigh;
    } else {
        s.windowLow = s.rangeLow - 5.0f;
        s.windowHigh = s.rangeLow + 5.0f;
    }
}

SpanRects RangeRects(const SpanLayout& l, const SpanState& s) {
    SpanRects r;
    r.range =
        RectF(AxisX(l.inner, s, s.rangeLow), l.outer.top + 6.0f, AxisX(l.inner, s, s.rangeHigh), l.outer.bottom - 4.0f);
    r.lowHandle = RectF(r.range.left - 6.0f, r.range.top, r.range.left + 6.0f, r.range.bottom);
    r.highHandle = RectF(r.range.right - 6.0f, r.range.top, r.range.right + 6.0f, r.range.bottom);
    return r;
}

// Degrees the axis moves per mouse move once the pointer is past its end: 0.0099 up to 10 pixels
// away, rising to 0.1989 from 100 pixels on.
float SpanStep(float d) { return std::clamp(std::fabs(d), 10.0f, 100.0f) * 0.0021f - 0.0111f; }

void DragLowHandle(SpanState& s, const RectF& inner, float x, float pressX) {
    if (!AxisUsable(inner, s)) return;
    const float t = AxisT(inner, s, x);
    // Past the left end the axis itself grows, down to the camera's limit, and the handle stays at
    // its edge.
    if (t < s.windowLow) {
        s.windowLow = std::max(s.windowLow - SpanStep(x - pressX), s.limitLow);
        s.rangeLow = std::min(s.windowLow, s.rangeHigh - 1.0f);
    } else {
        s.rangeLow = std::min(t, s.rangeHigh - 1.0f);
    }
}

void DragHighHandle(SpanState& s, const RectF& inner, float x, float pressX) {
    if (!AxisUsable(inner, s)) return;
    const float t = AxisT(inner, s, x);
    if (t > s.windowHigh) {
        s.windowHigh = std::min(s.windowHigh + SpanStep(x - pressX), s.limitHigh);
        s.rangeHigh = std::max(s.windowHigh, s.rangeLow + 1.0f);
    } else {
        s.rangeHigh = std::max(t, s.rangeLow + 1.0f);
    }
}

void DragBand(SpanState& s, const RectF& inner, float newLeft) {
    if (!AxisUsable(inner, s)) return;
    const float width = s.rangeHigh - s.rangeLow;
    // Measured before the range changes, from the band's present left edge to the wanted one.
    const float step = SpanStep(newLeft - AxisX(inner, s, s.rangeLow));
    const float left = AxisT(inner, s, newLeft);
    if (left < s.windowLow) {
        // The inner max stops the shift when the window already reaches past the limit; a negative
        // difference would push it the wrong way.
        const float moved = std::min(step, std::max(s.windowLow - s.limitLow, 0.0f));
        s.windowLow -= moved;
        s.windowHigh -= moved;
        s.rangeLow = s.windowLow;
        s.rangeHigh = s.rangeLow + width;
    } else if (left + width > s.windowHigh) {
        const float moved = std::min(step, std::max(s.limitHigh - s.windowHigh, 0.0f));
        s.windowLow += moved;
        s.windowHigh += moved;
        s.rangeHigh = s.windowHigh;
        s.rangeLow = s.rangeHigh - width;
    } else {
        s.rangeLow = left;
        s.rangeHigh = left + width;
    }
}

void UpdateSpanHover(SpanHover& h, const SpanRects& r, PointF p) {
    auto inside = [&](const RectF& b) { return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom; };
    // The handles overlap the band's ends; whichever way the pointer came, a handle under it wins.
    h.low = inside(r.lowHandle);
    h.high = !h.low && inside(r.highHandle);
    h.range = !h.low && !h.high && inside(r.range);
}

float TypedTemperature(const wchar_t* text, int tempFormat, float limitLow, float limitHigh) {
    const float typed = text ? float(std::wcstod(text, nullptr)) : 0.0f;
    float v = 0.0f;
    if (tempFormat == 0)
        v = typed;
    else if (tempFormat == 1)
        v = ConvertFahToCels(typed);
    // std::clamp requires ordered bounds, so reversed limits leave the value as typed.
    if (limitHigh >= limitLow) v = std::clamp(v, limitLow, limitHigh);
    return v;
}

// Moving windowLow along keeps the new end visible, 5 degrees inside the axis.
void ApplyTypedLow(SpanState& s, float v) {
    s.rangeLow = std::min(v, s.rangeHigh - 1.0f);
    s.windowLow = s.rangeLow - 5.0f;
}

void ApplyTypedHigh(SpanState& s, float v) {
    s.rangeHigh = std::max(v, s.rangeLow + 1.0f);
    s.windowHigh = s.rangeHigh + 5.0f;
}

// Bit 1 stands for the integer slider and bit 2 for the float one, as ApplySliderStates tests
// them.
int SlidersForMappingMode(int mode) {
    switch (mode) {
        case 1: return 1;
        case 2: return 3;
        default: return 0;
    }
}
