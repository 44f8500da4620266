/*
 * Works out where each part of an exported picture goes and what its texts and tick values are,
 * without drawing anything. LayoutFor splits the output into image, colour-bar band and stamp
 * strip; ColorBarRect narrows the band to the bar itself, and the tick and isotherm functions then
 * place their marks on that bar. Marker and label placement depend only on a point and its bounds.
 * The functions keep no state, so they can be called in any order, and y grows downwards
 * throughout.
 */
#include "app/figures/compose_layout.h"

#include "qvlink/qvlink.h"

#include <algorithm>
#include <cwchar>

void OutputSizeFor(int imgSize, uint32_t sensorWidth, uint32_t sensorHeight, int& width, int& height) {
    switch (imgSize) {
        case 1: width = 480, height = 360; return;
        case 2: width = 640, height = 480; return;
        case 3: width = 1024, height = 768; return;
        default: width = int(sensorWidth), height = int(sensorHeight); return;
    }
}

// For 640 x 480 with bar and stamp at location 1 the image is (0, 0, 560, 440), the band (560, 0,
// 640, 440) and the stamp (0, 440, 640, 480). At another location image and band keep the full
// height and the stamp lies over their lowest 40 rows.
ComposeLayout LayoutFor(int width, int height, bool colorBar, bool timeStamp, int timeStampLocation) {
    ComposeLayout l;
    const float w = float(width), h = float(height);
    const float g = colorBar ? w - 80.0f : w;
    l.stampBand = timeStamp && timeStampLocation == 1;
    const float imageBottom = l.stampBand ? h - 40.0f : h;
    l.image = {0.0f, 0.0f, g, imageBottom};
    l.hasBar = colorBar;
    if (colorBar) l.bar = {g, 0.0f, w, imageBottom};
    l.hasStamp = timeStamp;
    if (timeStamp) l.stamp = {0.0f, h - 40.0f, w, h};
    return l;
}

LayoutRect ColorBarRect(const LayoutRect& b) {
    return {b.left + 5.0f, b.top + 10.0f, b.left + 20.0f, b.bottom - 10.0f};
}

float ColorBarTickY(const LayoutRect& bar, int i) {
    // Nine ticks bound eight equal steps. A bar from y 10 to 430 has steps of 52.5, with tick 0 at
    // 430 and tick 8 at 10.
    const float step = (bar.bottom - bar.top) * 0.125f;
    return bar.bottom - float(i) * step;
}

float DisplayTemperature(float celsius, int tempFormat) {
    switch (tempFormat) {
        case 0: return celsius;
        case 1: return ConvertCelsToFah(celsius);
        default: return 0.0f;
    }
}

float ColorBarTickValue(const float* levels, int i, int tempFormat) {
    // Tick 7 reads levels 224 and 225 and tick 8 reads level 256, so the table must hold at least
    // 257 entries.
    const float celsius = i < 8 ? (levels[32 * i] + levels[32 * i + 1]) / 2.0f : levels[256];
    return DisplayTemperature(celsius, tempFormat);
}

bool IsothermBandOnBar(const EngineIsothermConfigV2& iso, const LayoutRect& bar, float low, float high, float& top,
                       float& bottom) {
    const float t = bar.top, b = bar.bottom;
    if (iso.trackByColor) {
        // The higher level gives the upper edge: level 255 lands on the bar's top and level 0 on
        // its bottom.
        top = b - (b - t) * float(iso.levelMax) / 255.0f;
        bottom = b - (b - t) * float(iso.levelMin) / 255.0f;
        return true;
    }
    // A grey configuration without a span (level mode following a spot ROI) has no scale to place a band on.
    if (!(high > low)) return false;
    // The check above also gives std::clamp its ordered limits and keeps the divisor above zero.
    // With low 20, high 40 and a bar from 10 to 430, a tempMax of 35 gives top 115. A band wholly
    // outside the scale shrinks to zero height at one end and still returns true.
    const float tMax = std::clamp(iso.tempMax, low, high);
    const float tMin = std::clamp(iso.tempMin, low, high);
    top = b - (tMax - low) * (b - t) / (high - low);
    bottom = b - (tMin - low) * (b - t) / (high - low);
    return true;
}

std::array<LayoutPoint, 4> MarkerFigure(LayoutPoint p) {
    return {{{p.x, p.y}, {p.x - 7.0f, p.y + 15.0f}, {p.x, p.y + 12.0f}, {p.x + 7.0f, p.y + 15.0f}}};
}

LabelPlacement PlaceLabelBox(LayoutPoint p, int k, const LayoutRect& bounds) {
    const float x = p.x, y = p.y, l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
    const float m = 40.0f;
    struct Rule {
        float angle;
        LayoutRect marker;
        float dx, dy;
    };
    // The order of the tests matters: corners come before sides, and k counts only for a point
    // clear of both. In bounds 640 x 480 from the origin, point (100, 100) with k 0 takes rule 7:
    // marker (92, 84, 108, 100), anchor (92, 64, 108, 80), label (52, 54, 148, 90).
    Rule rule{};
    int number = 0;
    if (r <= x + m && y - m <= t)
        number = 1, rule = {45, {x - 16, y, x, y + 16}, -40, 10};
    else if (r <= x + m && b <= y + m)
        number = 2, rule = {135, {x - 16, y - 16, x, y}, -40, -10};
    else if (x - m <= l && b <= y + m)
        number = 3, rule = {225, {x, y - 16, x + 16, y}, 40, -10};
    else if (x - m <= l && y - m <= t)
        number = 4, rule = {315, {x, y, x + 16, y + 16}, 40, 10};
    else if (x - m < l)
        number = 5, rule = {270, {x, y - 8, x + 16, y + 8}, 60, 0};
    else if (r < x + m)
        number = 6, rule = {90, {x - 16, y - 8, x, y + 8}, -60, 0};
    else if (k == 0 && t <= y - m)
        number = 7, rule = {180, {x - 8, y - 16, x + 8, y}, 0, -20};
    else if (k == 0)
        number = 8, rule = {0, {x - 8, y, x + 8, y + 16}, 0, 20};
    else if (y + m <= b)
        number = 9, rule = {0, {x - 8, y, x + 8, y + 16}, 0, 20};
    else
        number = 10, rule = {180, {x - 8, y - 16, x + 8, y}, 0, -20};
    LabelPlacement out;
    out.rule = number;
    out.angle = rule.angle;
    out.marker = rule.marker;
    out.anchor = {rule.marker.left + rule.dx, rule.marker.top + rule.dy, rule.marker.right + rule.dx,
                  rule.marker.bottom + rule.dy};
    out.label = {out.anchor.left - 40, out.anchor.top - 10, out.anchor.right + 40, out.anchor.bottom + 10};
    return out;
}

std::wstring TimestampText(int format, const SYSTEMTIME& t) {
    // The zeroed buffer is what makes an unlisted format return an empty string.
    wchar_t text[64] = {};
    const int Y = t.wYear, M = t.wMonth, D = t.wDay, h = t.wHour, m = t.wMinute, s = t.wSecond;
    switch (format) {
        case 0: swprintf(text, 64, L"%04d-%02d-%02d %02d:%02d:%02d", Y, M, D, h, m, s); break;
        case 1: swprintf(text, 64, L"%02d-%02d-%04d %02d:%02d:%02d", D, M, Y, h, m, s); break;
        case 2: swprintf(text, 64, L"%02d-%02d-%04d %02d:%02d:%02d", M, D, Y, h, m, s); break;
        default: break;
    }
    return text;
}
