#include "app/figures/cpu_shapes.h"

#include <algorithm>
#include <cmath>

namespace {

// Where a pixel is sampled, past its middle by a hair: a middle on a left or top edge falls in, one on a right or
// bottom edge out.
constexpr float kSample = 0.5f + 1.0f / 256.0f;

void Put(uint8_t* p, CLR c, float alpha) {
    if (alpha >= 1.0f) {
        p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);
        return;
    }
    if (alpha <= 0.0f) return;
    const float keep = 1.0f - alpha;
    p[0] = uint8_t(std::lround(float(p[0]) * keep + float(c.b) * alpha));
    p[1] = uint8_t(std::lround(float(p[1]) * keep + float(c.g) * alpha));
    p[2] = uint8_t(std::lround(float(p[2]) * keep + float(c.r) * alpha));
}

uint8_t* At(const PixelRows& picture, int x, int y) { return picture.data + size_t(y) * picture.stride + size_t(x) * 4; }

// Signed distance from (x, y) to the rounded rectangle's outline: negative inside.
float RoundedDistance(const D2D1_RECT_F& r, float radius, float x, float y) {
    const float hx = (r.right - r.left) / 2.0f, hy = (r.bottom - r.top) / 2.0f;
    const float rad = std::clamp(radius, 0.0f, std::min(hx, hy));
    const float qx = std::fabs(x - (r.left + hx)) - (hx - rad), qy = std::fabs(y - (r.top + hy)) - (hy - rad);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - rad;
}

// Every pixel of the rectangle's neighbourhood (reach beyond its edges) where in(distance) holds.
template <class In>
void PaintRounded(const PixelRows& picture, const D2D1_RECT_F& r, float radius, float reach, CLR colour,
                  float opacity, const In& in) {
    if (!picture.data || !(r.right > r.left) || !(r.bottom > r.top)) return;
    const int x0 = std::max(0, int(std::floor(r.left - reach)));
    const int x1 = std::min(picture.width, int(std::ceil(r.right + reach)));
    const int y0 = std::max(0, int(std::floor(r.top - reach)));
    const int y1 = std::min(picture.height, int(std::ceil(r.bottom + reach)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (in(RoundedDistance(r, radius, float(x) + kSample, float(y) + kSample)))
                Put(At(picture, x, y), colour, opacity);
}

}  // namespace

void FillRoundedRect(const PixelRows& picture, const D2D1_RECT_F& r, float radius, CLR colour, float opacity) {
    PaintRounded(picture, r, radius, 0.0f, colour, opacity, [](float d) { return d < 0.0f; });
}

void StrokeRoundedRect(const PixelRows& picture, const D2D1_RECT_F& r, float radius, float width, CLR colour,
                       float opacity) {
    if (!(width > 0.0f)) return;
    const float half = width / 2.0f;
    PaintRounded(picture, r, radius, half + 1.0f, colour, opacity, [half](float d) { return std::fabs(d) <= half; });
}

namespace {

// The pixels whose samples lie in [from, to).
void SampledRange(float from, float to, int limit, int& first, int& end) {
    first = std::max(0, int(std::ceil(from - kSample)));
    end = std::min(limit, int(std::ceil(to - kSample)));
}

template <class RowColour>
void PaintRect(const PixelRows& picture, const D2D1_RECT_F& r, const RowColour& rowColour) {
    if (!picture.data) return;
    int x0, x1, y0, y1;
    SampledRange(r.left, r.right, picture.width, x0, x1);
    SampledRange(r.top, r.bottom, picture.height, y0, y1);
    for (int y = y0; y < y1; ++y) {
        const uint32_t c = rowColour(y);
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = At(picture, x, y);
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
        }
    }
}

uint32_t Packed(CLR c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b); }

}  // namespace

void FillRect(const PixelRows& picture, const D2D1_RECT_F& r, CLR colour) {
    const uint32_t c = Packed(colour);
    PaintRect(picture, r, [c](int) { return c; });
}

void FillRectRows(const PixelRows& picture, const D2D1_RECT_F& r, const std::vector<uint32_t>& rows, int firstRow) {
    if (rows.empty()) return;
    PaintRect(picture, r, [&](int y) { return rows[size_t(std::clamp(y - firstRow, 0, int(rows.size()) - 1))]; });
}

void StrokeRect(const PixelRows& picture, const D2D1_RECT_F& r, float width, CLR colour) {
    if (!picture.data || !(width > 0.0f)) return;
    const float h = width / 2.0f;
    int x0, x1, y0, y1, ix0, ix1, iy0, iy1;
    SampledRange(r.left - h, r.right + h, picture.width, x0, x1);
    SampledRange(r.top - h, r.bottom + h, picture.height, y0, y1);
    // What lies inside the stroke's inner edge stays as it is.
    SampledRange(r.left + h, r.right - h, picture.width, ix0, ix1);
    SampledRange(r.top + h, r.bottom - h, picture.height, iy0, iy1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!(x >= ix0 && x < ix1 && y >= iy0 && y < iy1)) Put(At(picture, x, y), colour, 1.0f);
}

PixelSpan AliasedClip(const D2D1_RECT_F& r, const PixelRows& picture) {
    PixelSpan s;
    s.left = std::max(0, int(std::ceil(r.left - 0.5f)));
    s.top = std::max(0, int(std::ceil(r.top - 0.5f)));
    s.right = std::min(picture.width, int(std::ceil(r.right - 0.5f)));
    s.bottom = std::min(picture.height, int(std::ceil(r.bottom - 0.5f)));
    return s;
}

void FillUnderLine(const PixelRows& picture, const std::vector<D2D1_POINT_2F>& line, float bottom,
                   const PixelSpan& clip, const std::vector<uint32_t>& columns, int firstColumn) {
    if (!picture.data || line.size() < 2 || columns.empty()) return;
    const float first = line.front().x, last = line.back().x;
    size_t segment = 0;
    for (int x = clip.left; x < clip.right; ++x) {
        const float sx = float(x) + kSample;
        if (sx < first || sx >= last) continue;
        while (segment + 2 < line.size() && line[segment + 1].x <= sx) ++segment;
        const D2D1_POINT_2F &a = line[segment], &b = line[segment + 1];
        const float t = b.x > a.x ? std::clamp((sx - a.x) / (b.x - a.x), 0.0f, 1.0f) : 1.0f;
        const float top = a.y + (b.y - a.y) * t;
        const uint32_t c = columns[size_t(std::clamp(x - firstColumn, 0, int(columns.size()) - 1))];
        for (int y = clip.top; y < clip.bottom; ++y) {
            const float sy = float(y) + kSample;
            if (sy < top || sy >= bottom) continue;
            uint8_t* p = At(picture, x, y);
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
        }
    }
}

void StrokePolygon(const PixelRows& picture, const std::vector<D2D1_POINT_2F>& points, float width, CLR colour,
                   const PixelSpan& clip) {
    if (!picture.data || points.size() < 2) return;
    const float half = std::max(width, 1.0f) / 2.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const D2D1_POINT_2F a = points[i], b = points[(i + 1) % points.size()];
        const int x0 = std::max(clip.left, int(std::floor(std::min(a.x, b.x) - 1.0f)));
        const int x1 = std::min(clip.right, int(std::ceil(std::max(a.x, b.x) + 1.0f)));
        const int y0 = std::max(clip.top, int(std::floor(std::min(a.y, b.y) - 1.0f)));
        const int y1 = std::min(clip.bottom, int(std::ceil(std::max(a.y, b.y) + 1.0f)));
        const float dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float px = float(x) + kSample - a.x, py = float(y) + kSample - a.y;
                const float t = length2 > 0.0f ? std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f) : 0.0f;
                const float ex = px - t * dx, ey = py - t * dy;
                if (ex * ex + ey * ey <= half * half) Put(At(picture, x, y), colour, 1.0f);
            }
    }
}
