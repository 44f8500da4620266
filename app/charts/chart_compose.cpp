/*
 * Draws a chart's changing shapes and texts directly into its picture, in the picture's own pixel
 * coordinates. The area, the line and the canvas all take their limits from PlotClip, so they end
 * on the same pixels; dashed columns and texts are not cut to the plot here. Nothing is kept
 * between calls, so the caller's order decides what lies on top.
 */
#include "app/charts/chart_compose.h"

#include "app/figures/pane_picture.h"

#include <algorithm>
#include <cmath>

namespace chartcompose {

namespace {

std::vector<D2D1_POINT_2F> ToD2DPoints(const std::vector<PointF>& points) {
    std::vector<D2D1_POINT_2F> out;
    out.reserve(points.size());
    for (const PointF& p : points) out.push_back(D2D1::Point2F(p.x, p.y));
    return out;
}

}  // namespace

PixelClip PlotClip(const PixelRows& picture, const RectF& plot) {
    return AliasedClip(D2D1::RectF(plot.left, plot.top, plot.right, plot.bottom), picture);
}

void FillOutline(const PixelRows& picture, const std::vector<PointF>& outline, const RectF& plot, CLR colour) {
    // Fewer than three points enclose no area; the empty outline of a histogram with nothing to
    // fill ends here.
    if (outline.size() < 3) return;
    // The outline runs along the plot's bottom from its last point back to its first: the area under its line.
    const std::vector<uint32_t> columns{0xFF000000u | uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b};
    FillUnderLine(picture, ToD2DPoints(outline), plot.bottom, PlotClip(picture, plot), columns, 0);
}

void Line(const PixelRows& picture, const std::vector<PointF>& points, const RectF& plot, CLR colour, Edges edges) {
    // A profile of a single sample has one point and so draws nothing.
    if (points.size() < 2) return;
    StrokePolyline(picture, ToD2DPoints(points), 1.0f, colour, PlotClip(picture, plot), edges);
}

void Canvas(const PixelRows& picture, const uint32_t* canvas, int side, const RectF& plot) {
    const float width = plot.right - plot.left, height = plot.bottom - plot.top;
    if (!picture.data || !canvas || side <= 0 || !(width > 0.0f) || !(height > 0.0f)) return;
    const PixelClip clip = PlotClip(picture, plot);
    const float sx = float(side) / width, sy = float(side) / height;
    // The source column of each x is worked out once and reused for every row. The size is held at
    // 0 for an empty clip.
    std::vector<int> columns(size_t(std::max(0, clip.right - clip.left)));
    for (int x = clip.left; x < clip.right; ++x)
        columns[size_t(x - clip.left)] = std::clamp(int((float(x) + 0.5f - plot.left) * sx), 0, side - 1);
    for (int y = clip.top; y < clip.bottom; ++y) {
        // Sampled at the pixel's middle: with 4 canvas rows over a plot 10 high, the fourth pixel
        // row gives 3.5 * 0.4 = 1.4, so row 1. The clamp keeps rounding at the edges inside the
        // canvas.
        const int row = std::clamp(int((float(y) + 0.5f - plot.top) * sy), 0, side - 1);
        // Canvas rows follow each other without padding, so it must hold side * side values.
        const uint32_t* from = canvas + size_t(row) * size_t(side);
        uint32_t* to = reinterpret_cast<uint32_t*>(picture.data + size_t(y) * picture.stride);
        // The dots are opaque and the rest of the canvas clear.
        for (int x = clip.left; x < clip.right; ++x) {
            const uint32_t dot = from[columns[size_t(x - clip.left)]];
            // Any alpha above 0 counts as a dot and is written at full opacity, not blended;
            // elsewhere the picture stays as it was.
            if (dot >> 24) to[x] = dot | 0xFF000000u;
        }
    }
}

void DashedColumn(const PixelRows& picture, float x, float top, float bottom, CLR colour, float opacity) {
    chartdraw::DashedLine(picture, x, top, x, bottom, colour, opacity);
}

void Texts(const PixelRows& picture, const std::vector<chartdraw::ChartText>& texts) {
    // Drawn in list order, so a later text lies over an earlier one where their boxes overlap.
    for (const chartdraw::ChartText& t : texts)
        BlendPaneText(picture, t.format, CString(t.text.c_str()), t.colour,
                      D2D1::RectF(t.box.left, t.box.top, t.box.right, t.box.bottom));
}

}  // namespace chartcompose
