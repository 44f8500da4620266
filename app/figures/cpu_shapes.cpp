/*
 * Draws rectangles, rounded rectangles, lines and the area under a curve straight into a picture
 * in memory with four bytes per pixel, of which blue, green and red are written and the fourth is
 * left alone. Antialiased shapes work out how much of each pixel they cover, and Put blends the
 * colour in by that share. Aliased ones decide per pixel and write the colour whole. EdgeCoverage
 * turns a distance from an edge into a share for both the rounded outlines and the line strokes.
 * Loops are limited beforehand to the picture or to the caller's PixelClip, because At checks no
 * bounds.
 */
#include "app/figures/cpu_shapes.h"

#include <algorithm>
#include <cmath>

namespace {

// Where an aliased shape samples a pixel, past its middle by a hair: a middle on a left or top edge falls in, one
// on a right or bottom edge out.
constexpr float kSample = 0.5f + 1.0f / 256.0f;

// Blends c over the pixel by alpha: a channel at 100 with colour 200 and alpha 0.25 becomes 125.
// An alpha of 1 or more overwrites, so no rounding is involved.
void Put(uint8_t* p, CLR c, float alpha) {
    if (alpha >= 1.0f) {
        p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);
        return;
    }
    // Below 1/512 even a difference of 255 changes a channel by less than half a step and would
    // round away. Negative alphas end here too.
    if (alpha < 1.0f / 512.0f) return;
    const float keep = 1.0f - alpha;
    p[0] = uint8_t(std::lround(float(p[0]) * keep + float(c.b) * alpha));
    p[1] = uint8_t(std::lround(float(p[1]) * keep + float(c.g) * alpha));
    p[2] = uint8_t(std::lround(float(p[2]) * keep + float(c.r) * alpha));
}

void PutPacked(uint8_t* p, uint32_t c, float alpha) {
    Put(p, CLR(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)), alpha);
}

// Stride counts bytes and x counts pixels. The caller must have limited x and y to the picture,
// since a negative value would wrap in the cast to size_t.
uint8_t* At(const PixelRows& picture, int x, int y) { return picture.data + size_t(y) * picture.stride + size_t(x) * 4; }

// A rounded rectangle by its middle, half sizes and radius.
struct RoundedShape {
    float cx, cy, hx, hy, radius;
    RoundedShape(const D2D1_RECT_F& r, float rad) {
        hx = (r.right - r.left) / 2.0f, hy = (r.bottom - r.top) / 2.0f;
        cx = r.left + hx, cy = r.top + hy;
        // A radius larger than the shorter half side is cut down to it, which gives fully round
        // ends. The upper limit must not be negative, and PaintRounded ensures that by rejecting
        // empty rectangles before it builds the shape.
        radius = std::clamp(rad, 0.0f, std::min(hx, hy));
    }
    // Signed distance from (x, y) to the outline (negative inside) and the outline's normal there (its size per
    // axis: the coverage does not depend on its signs).
    float Distance(float x, float y, float& nx, float& ny) const {
        // The absolute values fold the shape into one quarter, and qx, qy are measured from the
        // centre of that corner's circle. For a 20 x 10 rectangle at the origin with radius 3,
        // point (19, 9) gives qx = qy = 2, a length of 2.83 and so a distance of -0.17, just
        // inside.
        const float qx = std::fabs(x - cx) - (hx - radius), qy = std::fabs(y - cy) - (hy - radius);
        if (qx > 0.0f && qy > 0.0f) {
            const float length = std::sqrt(qx * qx + qy * qy);
            nx = qx / length, ny = qy / length;
            return length - radius;
        }
        // Away from the corners the nearer straight side decides, and its normal runs along one
        // axis.
        if (qx > qy) {
            nx = 1.0f, ny = 0.0f;
            return qx - radius;
        }
        nx = 0.0f, ny = 1.0f;
        return qy - radius;
    }
};

// Every pixel of the rectangle's neighbourhood (reach beyond its edges) at coverage(distance, nx, ny).
template <class Coverage>
void PaintRounded(const PixelRows& picture, const D2D1_RECT_F& r, float radius, float reach, CLR colour,
                  float opacity, const Coverage& coverage) {
    // Written as negated comparisons so that NaN edges are rejected along with empty and reversed
    // rectangles.
    if (!picture.data || !(r.right > r.left) || !(r.bottom > r.top)) return;
    const RoundedShape shape(r, radius);
    const int x0 = std::max(0, int(std::floor(r.left - reach)));
    const int x1 = std::min(picture.width, int(std::ceil(r.right + reach)));
    const int y0 = std::max(0, int(std::floor(r.top - reach)));
    const int y1 = std::min(picture.height, int(std::ceil(r.bottom + reach)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float nx, ny;
            // Distances are taken from the pixel's middle, as EdgeCoverage expects.
            const float d = shape.Distance(float(x) + 0.5f, float(y) + 0.5f, nx, ny);
            Put(At(picture, x, y), colour, coverage(d, nx, ny) * opacity);
        }
}

}  // namespace

// Inside is the distance of the pixel's middle from the edge, positive on the covered side; the
// result runs from 0 to 1 and is 0.5 on the edge. For an upright edge with inside 0.25 the share
// is 0.75.
float EdgeCoverage(float inside, float nx, float ny) {
    // The pixel seen along the normal: a uniform square projects to a trapezoid of width a + b; its integral up to
    // the edge is the share inside.
    const float a = std::max(std::fabs(nx), std::fabs(ny)), b = std::min(std::fabs(nx), std::fabs(ny));
    // With a normal along an axis b is about zero, and the formulas below would divide by it, so a
    // plain linear ramp takes over. The floor under a covers a zero normal.
    if (b < 1e-4f) return std::clamp(inside / std::max(a, 1e-4f) + 0.5f, 0.0f, 1.0f);
    const float h = (a + b) / 2.0f, k = (a - b) / 2.0f, s = inside;
    if (s <= -h) return 0.0f;
    if (s >= h) return 1.0f;
    // The share grows as a square while the edge crosses the pixel's first corner, linearly
    // between -k and k, and mirrors the first part after that. The pieces meet: at s = -k both
    // give b / (2a).
    if (s < -k) return (s + h) * (s + h) / (2.0f * a * b);
    if (s <= k) return b / (2.0f * a) + (s + k) / a;
    return 1.0f - (h - s) * (h - s) / (2.0f * a * b);
}

void FillRoundedRect(const PixelRows& picture, const D2D1_RECT_F& r, float radius, CLR colour, float opacity) {
    // The distance is negative inside, hence the sign change. A reach of 1 is enough, as a pixel's
    // corner is at most 0.71 from its middle.
    PaintRounded(picture, r, radius, 1.0f, colour, opacity,
                 [](float d, float nx, float ny) { return EdgeCoverage(-d, nx, ny); });
}

void StrokeRoundedRect(const PixelRows& picture, const D2D1_RECT_F& r, float radius, float width, CLR colour,
                       float opacity) {
    if (!(width > 0.0f)) return;
    const float half = width / 2.0f;
    PaintRounded(picture, r, radius, half + 1.0f, colour, opacity, [half](float d, float nx, float ny) {
        // The share within the outer outline less the share within the inner one leaves the
        // stroke, centred on the shape's edge. With width 2, a pixel at distance 0 gets 1 and one
        // at distance 1 gets 0.5.
        return EdgeCoverage(half - d, nx, ny) - EdgeCoverage(-half - d, nx, ny);
    });
}

namespace {

// The pixels whose samples lie in [from, to).
void SampledRange(float from, float to, int limit, int& first, int& end) {
    // A range from 2.5 to 5.5 takes pixels 2, 3 and 4. As the start counts in and the end does
    // not, two ranges that share an edge neither overlap nor leave a gap.
    first = std::max(0, int(std::ceil(from - kSample)));
    end = std::min(limit, int(std::ceil(to - kSample)));
}

// How much of the pixel [p, p + 1) lies in [from, to).
float Overlap(int p, float from, float to) {
    // Pixel 3 against 3.25 to 10 gives 0.75. The difference turns negative where they do not meet,
    // and the clamp makes that 0.
    return std::clamp(std::min(float(p) + 1.0f, to) - std::max(float(p), from), 0.0f, 1.0f);
}

template <class RowColour>
void PaintRect(const PixelRows& picture, const D2D1_RECT_F& r, Edges edges, const RowColour& rowColour) {
    if (!picture.data || !(r.right > r.left) || !(r.bottom > r.top)) return;
    if (edges == Edges::Antialiased) {
        const int x0 = std::max(0, int(std::floor(r.left))), x1 = std::min(picture.width, int(std::ceil(r.right)));
        const int y0 = std::max(0, int(std::floor(r.top))), y1 = std::min(picture.height, int(std::ceil(r.bottom)));
        for (int y = y0; y < y1; ++y) {
            const uint32_t c = rowColour(y);
            const float rowShare = Overlap(y, r.top, r.bottom);
            // For an upright rectangle the covered area is exactly the row's share times the
            // column's: half of each gives a quarter.
            for (int x = x0; x < x1; ++x) PutPacked(At(picture, x, y), c, rowShare * Overlap(x, r.left, r.right));
        }
        return;
    }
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

// Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; PutPacked and the whole-pixel
// writes take the colour apart in the same order.
uint32_t Packed(CLR c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b); }

}  // namespace

void FillRect(const PixelRows& picture, const D2D1_RECT_F& r, CLR colour, Edges edges) {
    const uint32_t c = Packed(colour);
    PaintRect(picture, r, edges, [c](int) { return c; });
}

void FillRectRows(const PixelRows& picture, const D2D1_RECT_F& r, const std::vector<uint32_t>& rows, int firstRow,
                  Edges edges) {
    if (rows.empty()) return;
    // Entry 0 belongs to picture row firstRow, and rows beyond either end repeat the nearest
    // entry. With ten entries and firstRow 5, row 3 uses entry 0 and row 20 uses entry 9.
    PaintRect(picture, r, edges,
              [&](int y) { return rows[size_t(std::clamp(y - firstRow, 0, int(rows.size()) - 1))]; });
}

void StrokeRect(const PixelRows& picture, const D2D1_RECT_F& r, float width, CLR colour) {
    if (!picture.data || !(width > 0.0f)) return;
    const float h = width / 2.0f;
    int x0, x1, y0, y1, ix0, ix1, iy0, iy1;
    SampledRange(r.left - h, r.right + h, picture.width, x0, x1);
    SampledRange(r.top - h, r.bottom + h, picture.height, y0, y1);
    // What lies inside the stroke's inner edge stays as it is.
    SampledRange(r.left + h, r.right - h, picture.width, ix0, ix1);
    // A rectangle from x 10 to 20 with width 2 paints columns 9 and 10 on the left and 19 and 20
    // on the right. If the stroke is too wide to leave an inner area, the inner range is empty and
    // everything is painted.
    SampledRange(r.top + h, r.bottom - h, picture.height, iy0, iy1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!(x >= ix0 && x < ix1 && y >= iy0 && y < iy1)) Put(At(picture, x, y), colour, 1.0f);
}

PixelClip AliasedClip(const D2D1_RECT_F& r, const PixelRows& picture) {
    PixelClip s;
    // A pixel belongs to the clip when its middle is at or past the left or top edge and before
    // the right or bottom one. A rectangle outside the picture gives an empty or reversed range,
    // which the drawing functions below treat as nothing to paint.
    s.left = std::max(0, int(std::ceil(r.left - 0.5f)));
    s.top = std::max(0, int(std::ceil(r.top - 0.5f)));
    s.right = std::min(picture.width, int(std::ceil(r.right - 0.5f)));
    s.bottom = std::min(picture.height, int(std::ceil(r.bottom - 0.5f)));
    return s;
}

// The points must run from left to right, since the search for the segment only moves forward. The
// clip must lie within the picture; AliasedClip yields such a clip.
void FillUnderLine(const PixelRows& picture, const std::vector<D2D1_POINT_2F>& line, float bottom,
                   const PixelClip& clip, const std::vector<uint32_t>& columns, int firstColumn) {
    if (!picture.data || line.size() < 2 || columns.empty()) return;
    // Each column is cut into this many strips; each strip's share of a pixel is exact, the line taken at its
    // middle.
    constexpr int kStrips = 8;
    const float first = line.front().x, last = line.back().x;
    // Kept from column to column, so the whole line is walked once instead of being searched again
    // for every strip.
    size_t segment = 0;
    float tops[kStrips];
    for (int x = std::max(clip.left, int(std::floor(first))); x < clip.right && float(x) < last; ++x) {
        float highest = bottom, lowest = -1e30f;
        bool whole = true;
        for (int s = 0; s < kStrips; ++s) {
            const float sx = float(x) + (float(s) + 0.5f) / float(kStrips);
            if (sx < first || sx >= last) {
                tops[s] = bottom;  // nothing under the line here
                whole = false;
                continue;
            }
            while (segment + 2 < line.size() && line[segment + 1].x <= sx) ++segment;
            const D2D1_POINT_2F &a = line[segment], &b = line[segment + 1];
            // A segment without width takes its end point's height, which avoids a division by
            // zero.
            const float t = b.x > a.x ? std::clamp((sx - a.x) / (b.x - a.x), 0.0f, 1.0f) : 1.0f;
            tops[s] = a.y + (b.y - a.y) * t;
            // Highest is the smallest y, where painting of the column starts; lowest is the
            // largest y, below which all strips are covered.
            highest = std::min(highest, tops[s]);
            lowest = std::max(lowest, tops[s]);
        }
        const uint32_t c = columns[size_t(std::clamp(x - firstColumn, 0, int(columns.size()) - 1))];
        const int y0 = std::max(clip.top, int(std::floor(highest)));
        const int y1 = std::min(clip.bottom, int(std::ceil(bottom)));
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = At(picture, x, y);
            const float rowBottom = std::min(float(y) + 1.0f, bottom);
            // Pixels wholly below the line in every strip and not cut by the bottom need no
            // blending. A column with a strip outside the line never takes this path.
            if (whole && float(y) >= lowest && rowBottom >= float(y) + 1.0f) {
                p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
                continue;
            }
            float share = 0.0f;
            // If four strips cover the pixel fully and four cover half of it, the sum is 6 and the
            // share 0.75. Strips outside the line have their top at the bottom and add nothing.
            for (float top : tops) share += std::clamp(rowBottom - std::max(float(y), top), 0.0f, 1.0f);
            PutPacked(p, c, share / float(kStrips));
        }
    }
}

namespace {

void StrokeSegments(const PixelRows& picture, const std::vector<D2D1_POINT_2F>& points, bool closed, float width,
                    CLR colour, const PixelClip& clip, Edges edges) {
    if (!picture.data || points.size() < 2 || !(width > 0.0f)) return;
    const float half = width / 2.0f;
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const D2D1_POINT_2F& p : points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const int left = std::max(clip.left, int(std::floor(minX - half - 1.0f)));
    const int right = std::min(clip.right, int(std::ceil(maxX + half + 1.0f)));
    const int top = std::max(clip.top, int(std::floor(minY - half - 1.0f)));
    const int bottom = std::min(clip.bottom, int(std::ceil(maxY + half + 1.0f)));
    // Returning here also keeps a negative size out of the buffer allocated below.
    if (right <= left || bottom <= top) return;
    // The segments' shares summed, so that two meeting end to end light the pixel at their joint fully.
    const int w = right - left;
    // One float per pixel of the clipped bounding box, row by row. Blending each segment directly
    // would bring a joint of two halves only to 0.75, while the sum reaches 1.
    std::vector<float> cover(size_t(w) * size_t(bottom - top), 0.0f);
    // Two points make one line, not a line there and back.
    const size_t segments = closed && points.size() > 2 ? points.size() : points.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        const D2D1_POINT_2F a = points[i], b = points[(i + 1) % points.size()];
        const float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
        // Equal neighbouring points have no direction, and dividing by their length would fail.
        if (!(length > 0.0f)) continue;
        const float ux = dx / length, uy = dy / length;
        const int x0 = std::max(left, int(std::floor(std::min(a.x, b.x) - half - 1.0f)));
        const int x1 = std::min(right, int(std::ceil(std::max(a.x, b.x) + half + 1.0f)));
        const int y0 = std::max(top, int(std::floor(std::min(a.y, b.y) - half - 1.0f)));
        const int y1 = std::min(bottom, int(std::ceil(std::max(a.y, b.y) + half + 1.0f)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float px = float(x) + 0.5f - a.x, py = float(y) + 0.5f - a.y;
                // Turns the pixel's middle into the segment's own axes: along runs from 0 at a to
                // length at b, and across is the signed distance from the centre line.
                const float along = px * ux + py * uy, across = px * -uy + py * ux;
                const float acrossShare = EdgeCoverage(half - across, uy, ux) - EdgeCoverage(-half - across, uy, ux);
                if (acrossShare <= 0.0f) continue;
                // The stroke ends squarely at both points without a cap. A pixel centred on the
                // end of a horizontal segment gets half, and a following segment in the same
                // direction adds the other half.
                const float alongShare = EdgeCoverage(along, ux, uy) - EdgeCoverage(along - length, ux, uy);
                cover[size_t(y - top) * size_t(w) + size_t(x - left)] += acrossShare * alongShare;
            }
    }
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // At bends the segments overlap and their sum can pass 1, so it is capped before
            // blending.
            const float share = std::min(cover[size_t(y - top) * size_t(w) + size_t(x - left)], 1.0f);
            // Aliased, a pixel is lit when its middle lies inside: when the line covers at least half of it.
            if (edges == Edges::Antialiased)
                Put(At(picture, x, y), colour, share);
            else if (share >= 0.5f)
                Put(At(picture, x, y), colour, 1.0f);
        }
}

}  // namespace

void StrokePolygon(const PixelRows& picture, const std::vector<D2D1_POINT_2F>& points, float width, CLR colour,
                   const PixelClip& clip) {
    // Closing joins the last point to the first, so the caller need not repeat the first point; a
    // repeated one would only add a segment of zero length, which is skipped.
    StrokeSegments(picture, points, true, width, colour, clip, Edges::Antialiased);
}

void StrokePolyline(const PixelRows& picture, const std::vector<D2D1_POINT_2F>& points, float width, CLR colour,
                    const PixelClip& clip, Edges edges) {
    StrokeSegments(picture, points, false, width, colour, clip, edges);
}
