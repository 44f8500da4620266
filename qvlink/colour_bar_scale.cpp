#include <cmath>
#include <cstdio>

#include "colour_bar.h"

namespace qvlink {
namespace {

// Truncation toward zero of values from the caller's level and span: pinned far outside any bar, so
// no float-to-int conversion is undefined.
int Truncate(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return int(v);
}

void StepOf(int n, int& step, int& divisions) {
    if (n > 25) {
        step = 10;
        divisions = 5;
    } else if (n >= 10) {
        step = 5;
        divisions = 5;
    } else if (n >= 5) {
        step = 2;
        divisions = 4;
    } else if (n >= 1) {
        step = 1;
        divisions = 5;
    } else {
        step = 5;
        divisions = 5;
    }
}

TRIVERTEX Vertex(LONG x, LONG y, COLOR16 r, COLOR16 g, COLOR16 b) { return TRIVERTEX{x, y, r, g, b, 0}; }

}  // namespace

void ColorBarValues(float level, float span, int unit, float& top, float& bottom) {
    const float half = float(double(span) / 2.0);
    top = level + half;
    bottom = level - half;
    if (unit == 1) {
        top = top * 1.8f + 32.0f;
        bottom = bottom * 1.8f + 32.0f;
    } else if (unit == 2) {
        top += 273.15f;
        bottom += 273.15f;
    }
}

ColorBarScale ComputeColorBarScale(float T, float B, int h) {
    ColorBarScale s{};
    s.top = T < 0 ? Truncate(double(T) - 0.9999) : Truncate(T);
    s.bottom = B < 0 ? Truncate(B) : Truncate(double(B) + 0.9999);
    s.n = s.top - s.bottom;
    StepOf(s.n, s.step, s.divisions);
    s.majors = s.n / s.step;
    s.rest = s.n % s.step;
    s.yTop = kBarMargin;
    s.yBottom = h + kBarMargin;

    // With values out of order or without rows there are no pixels per degree, and without a whole
    // step no major interval (both divided by zero): the end ticks alone then. So too when the major
    // intervals would be narrower than a row.
    const bool positioned = T > B && h > 0;
    const bool degenerate = s.majors <= 0 || s.majors > h || !positioned;
    if (positioned) {
        const double p = double(h) / (double(T) - double(B));
        if (B != std::trunc(B)) {
            const double f = double(B) - std::trunc(double(B));
            s.yBottom =
                B >= 0 ? h - Truncate((1.0 - f) * p + 0.5) + kBarMargin : h + kBarMargin + Truncate(f * p - 0.5);
        }
        if (double(s.top) != double(T)) {
            const double q = T >= 0 ? 0.0 : 1.0;
            s.yTop = Truncate((double(T) - s.top + s.rest + q) * p + 0.5) + kBarMargin;
        }
    }
    s.ticks.push_back({s.yTop, 8, true, s.top - s.rest});
    if (s.n != 0) s.ticks.push_back({s.yBottom, 8, true, s.bottom});
    if (degenerate) return s;

    const double F = double(s.yBottom - s.yTop) / s.majors;
    for (int i = 1; i < s.majors; ++i)
        s.ticks.push_back({s.yBottom - Truncate(i * F + 0.5), 8, true, s.bottom + i * s.step});
    const int d = s.divisions;
    for (int i = -1; i <= s.majors; ++i) {
        for (int j = 1; j < d; ++j) {
            const int minor = Truncate(j * F / d + 0.5);
            const int y = i == -1 ? s.yTop - minor : s.yTop + Truncate(i * F + 0.5) + minor;
            if (y < kBarMargin || y > h + kBarMargin) continue;
            s.ticks.push_back({y, (d == 4 && j == 2) ? 5 : 3, false, 0});
        }
    }
    return s;
}

std::string ColorBarLabel(float value, int unit) {
    static const char kUnits[] = {'C', 'F', 'K'};
    if (unit < 0 || unit > 2) return {};
    char text[64];
    // The degree sign as its UTF-8 bytes; the drawing converts the text to the system code page.
    std::snprintf(text, sizeof text, "%.2f%c%c%c", double(value), 0xC2, 0xB0, kUnits[unit]);
    return text;
}

MarkerTriangles MakeMarkers(POINT cold, POINT hot, int c) {
    const LONG r = LONG(Truncate(double(c) * 1.732));
    const LONG cc = LONG(Truncate(c));
    constexpr COLOR16 kOn = 0xFF00, kOff = 0;
    MarkerTriangles m;
    m.hot[0] = Vertex(hot.x, hot.y, kOn, kOn, kOff);            // yellow tip
    m.hot[1] = Vertex(hot.x - cc, hot.y + r, kOn, kOff, kOff);  // red base
    m.hot[2] = Vertex(hot.x + cc, hot.y + r, kOn, kOff, kOff);
    m.cold[0] = Vertex(cold.x - cc, cold.y - r, kOff, kOff, kOn);  // blue base
    m.cold[1] = Vertex(cold.x + cc, cold.y - r, kOff, kOff, kOn);
    m.cold[2] = Vertex(cold.x, cold.y, kOn, kOn, kOff);  // yellow tip
    return m;
}

}  // namespace qvlink
