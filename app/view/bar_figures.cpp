/*
 * Turns a level span's histogram and a palette into drawable figures, and draws these and plain
 * shapes and text in two ways. MakeSpanHistogram works out the outline, gradient stops, gradient
 * line and clip once, and both Histogram methods draw from that same result. ComposedFigures
 * writes its figures into picture_, while StraightFigures issues Direct2D calls on t_ with one
 * brush, b_, whose colour and opacity are set before it is used. Palettes pass through ToD2DStops
 * on either path, so both use the same 256 stops.
 */
#include "app/view/bar_figures.h"

#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_kept_gradient.h"
#include "app/figures/pane_picture.h"

#include <algorithm>
#include <cmath>

namespace {

const CLR kHistogramOutline(150, 150, 150);

D2D1_ROUNDED_RECT Rounded(const RectF& r, float radius) { return D2D1::RoundedRect(ToD2DRect(r), radius, radius); }

}  // namespace

using halvex::ComPtr;

// Returns false before touching figure when there is no palette or the axis is not usable, so
// figure may be drawn only after true. rgb holds 256 colours of three bytes each.
bool MakeSpanHistogram(const SpanLayout& layout, const SpanState& s, const HistogramResult& h,
                       const float (&levels)[257], const uint8_t* rgb, SpanHistogram& figure) {
    const RectF& in = layout.inner;
    if (!rgb || !AxisUsable(in, s)) return false;
    const int bins = std::clamp(int(h.binCount), 1, kHistogramBins);
    int largest = 0;
    for (int i = 0; i < bins; ++i) largest = std::max(largest, int(h.counts[i]));
    // The largest count reaches the top of the plot: with a largest of 40, a count of 10 stands a
    // quarter of the way up. When all counts are zero the line lies flat on the bottom, which also
    // avoids dividing by zero.
    auto yOf = [&](int count) {
        return largest > 0 ? in.bottom - (in.bottom - in.top) * float(count) / float(largest) : in.bottom;
    };
    const float firstX = AxisX(in, s, h.edges[0]);
    std::vector<D2D1_POINT_2F>& outline = figure.outline;
    outline.clear();
    outline.reserve(size_t(bins) + 2);
    outline.push_back(D2D1::Point2F(firstX, yOf(h.counts[0])));
    for (int i = 1; i < bins; ++i) outline.push_back(D2D1::Point2F(AxisX(in, s, h.edges[i]), yOf(h.counts[i])));
    const float lastX = AxisX(in, s, h.edges[bins - 1]);
    // These two corners must stay the last points, right one first: the closed shape returns
    // through them to the first point, and ComposedFigures::Histogram cuts exactly two points off
    // the end to get the top line.
    outline.push_back(D2D1::Point2F(lastX, layout.outer.bottom));
    outline.push_back(D2D1::Point2F(firstX, layout.outer.bottom));

    // The stops run from the first level to the last, so that a linear mapping gives the same stops frame after
    // frame whatever the range.
    float from = levels[0], to = levels[255];
    // Written as a negation so that a NaN level also falls back to the range, as equal or falling
    // levels do.
    if (!(to > from)) {
        from = s.rangeLow;
        to = s.rangeHigh;
    }
    const float span = to - from;
    D2D1_GRADIENT_STOP* stops = figure.stops;
    for (int i = 0; i < 256; ++i) {
        // With levels from 20 to 40, a level of 25 gets position 0.25. A span of zero spaces the
        // stops evenly instead of dividing by it.
        stops[i].position = span != 0.0f ? (levels[i] - from) / span : float(i) / 255.0f;
        stops[i].color = D2D1::ColorF(rgb[3 * i] / 255.0f, rgb[3 * i + 1] / 255.0f, rgb[3 * i + 2] / 255.0f, 1.0f);
    }
    // Position 0 falls on the x of from and position 1 on the x of to, which ties the colours to
    // the axis. Both ends share one y, so colour changes only from left to right.
    figure.line = D2D1::LinearGradientBrushProperties(D2D1::Point2F(AxisX(in, s, from), in.bottom),
                                                      D2D1::Point2F(AxisX(in, s, to), in.bottom));
    // A zero count puts the outline right on in.bottom; the extra 2 below keeps the lower half of
    // its stroke from being cut off.
    figure.clip = D2D1::RectF(in.left, in.top, in.right, in.bottom + 2.0f);
    return true;
}

void ToD2DStops(const GradientStop* stops, D2D1_GRADIENT_STOP (&d2dStops)[256]) {
    for (int i = 0; i < 256; ++i) {
        d2dStops[i].position = stops[i].position;
        d2dStops[i].color = D2D1::ColorF(stops[i].color[0], stops[i].color[1], stops[i].color[2], stops[i].color[3]);
    }
}

// Gives back an empty pointer when an argument is null or the stops cannot be created, so callers
// test the brush before filling with it. stops must hold 256 entries.
ComPtr<ID2D1LinearGradientBrush> MakePaletteBrush(ID2D1RenderTarget* t, const GradientStop* stops, D2D1_POINT_2F from,
                                                  D2D1_POINT_2F to) {
    ComPtr<ID2D1LinearGradientBrush> brush;
    if (!t || !stops) return brush;
    D2D1_GRADIENT_STOP d2dStops[256];
    ToD2DStops(stops, d2dStops);
    ComPtr<ID2D1GradientStopCollection> collection;
    if (FAILED(t->CreateGradientStopCollection(d2dStops, 256, collection.receive()))) return brush;
    t->CreateLinearGradientBrush(D2D1::LinearGradientBrushProperties(from, to), collection.get(), brush.receive());
    return brush;
}

void ComposedFigures::Histogram(const SpanHistogram& figure) const {
    const PixelClip clip = AliasedClip(figure.clip, picture_);
    // One colour for each pixel column, entry 0 belonging to clip.left; the gradient and the fill
    // below must be given that same start. An empty clip still gets one entry.
    std::vector<uint32_t> columns(size_t(std::max(clip.right - clip.left, 1)));
    GradientColumns(figure.stops, 256, figure.line, clip.left, columns);
    // The outline ends with its two corners on the plot's bottom; the fill runs under the rest.
    const std::vector<D2D1_POINT_2F> top(figure.outline.begin(), figure.outline.end() - 2);
    FillUnderLine(picture_, top, figure.outline.back().y, clip, columns, clip.left);
    StrokePolygon(picture_, figure.outline, 0.5f, kHistogramOutline, clip);
}

void ComposedFigures::Fill(const RectF& r, float radius, CLR colour, float opacity) const {
    FillRoundedRect(picture_, ToD2DRect(r), radius, colour, opacity);
}

void ComposedFigures::Stroke(const RectF& r, float radius, float width, CLR colour, float opacity) const {
    StrokeRoundedRect(picture_, ToD2DRect(r), radius, width, colour, opacity);
}

void ComposedFigures::Text(const CString& text, CLR colour, IDWriteTextFormat* format, const D2D1_RECT_F& box) const {
    BlendPaneText(picture_, format, text, colour, box);
}

// The leading :: reaches the free function; without it the name would find this member.
void ComposedFigures::FillRect(const RectF& r, CLR colour, Edges edges) const {
    ::FillRect(picture_, ToD2DRect(r), colour, edges);
}

void ComposedFigures::FillPalette(const RectF& r, const GradientStop* stops) const {
    D2D1_GRADIENT_STOP d2dStops[256];
    ToD2DStops(stops, d2dStops);
    // Bottom to top: the rectangle's rows, each the palette's colour at its middle.
    const int first = int(std::floor(r.top)), last = int(std::ceil(r.bottom));
    // A top of 10.5 and a bottom of 20.2 give first 10 and last 21, so 11 rows, including the
    // partly covered ones at both ends.
    std::vector<uint32_t> rows(size_t(std::max(last - first, 1)));
    // GradientColumns works along x, so the rectangle's y values are passed as x: the first stop
    // lies at r.bottom and the last at r.top.
    GradientColumns(d2dStops, 256,
                    D2D1::LinearGradientBrushProperties(D2D1::Point2F(r.bottom, 0.0f), D2D1::Point2F(r.top, 0.0f)),
                    first, rows);
    FillRectRows(picture_, ToD2DRect(r), rows, first, Edges::Antialiased);
}

void ComposedFigures::StrokeRect(const RectF& r, CLR colour, float width) const {
    ::StrokeRect(picture_, ToD2DRect(r), width, colour);
}

// The brush keeps its opacity from one draw to the next, so both values are set each time.
void StraightFigures::Colour(CLR c, float opacity) const {
    b_->SetColor(ToD2DColor(c));
    b_->SetOpacity(opacity);
}

void StraightFigures::Histogram(const SpanHistogram& figure) const {
    ID2D1Factory* factory = D2DManager::GetInstance().d2dFactory.get();
    ComPtr<ID2D1PathGeometry> path;
    ComPtr<ID2D1GeometrySink> sink;
    // Without a factory, a path or an open sink nothing is drawn. The early returns all come
    // before the clip is pushed, so push and pop stay paired.
    if (!factory || FAILED(factory->CreatePathGeometry(path.receive())) || FAILED(path->Open(sink.receive()))) return;
    sink->BeginFigure(figure.outline[0], D2D1_FIGURE_BEGIN_FILLED);
    sink->AddLines(figure.outline.data() + 1, UINT32(figure.outline.size() - 1));
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    if (FAILED(sink->Close())) return;
    ComPtr<ID2D1GradientStopCollection> stops;
    ComPtr<ID2D1LinearGradientBrush> fill;
    // If the stops or the brush fail, fill stays empty and only the outline is drawn.
    if (SUCCEEDED(t_->CreateGradientStopCollection(figure.stops, 256, stops.receive())))
        t_->CreateLinearGradientBrush(figure.line, stops.get(), fill.receive());
    t_->PushAxisAlignedClip(figure.clip, D2D1_ANTIALIAS_MODE_ALIASED);
    if (fill) t_->FillGeometry(path.get(), fill.get());
    Colour(kHistogramOutline, 1.0f);
    t_->DrawGeometry(path.get(), b_, 0.5f);
    t_->PopAxisAlignedClip();
}

void StraightFigures::Fill(const RectF& r, float radius, CLR colour, float opacity) const {
    Colour(colour, opacity);
    t_->FillRoundedRectangle(Rounded(r, radius), b_);
}

void StraightFigures::Stroke(const RectF& r, float radius, float width, CLR colour, float opacity) const {
    Colour(colour, opacity);
    t_->DrawRoundedRectangle(Rounded(r, radius), b_, width);
}

void StraightFigures::Text(const CString& text, CLR colour, IDWriteTextFormat* format, const D2D1_RECT_F& box) const {
    if (!format || text.IsEmpty()) return;
    Colour(colour, 1.0f);
    t_->DrawText(text.GetString(), UINT32(text.GetLength()), format, box, b_);
}

// The antialias mode is state of the target and would carry over to later draws, so it is set to
// per primitive at the end, whichever edges were asked for.
void StraightFigures::FillRect(const RectF& r, CLR colour, Edges edges) const {
    if (edges == Edges::Aliased) t_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    Colour(colour, 1.0f);
    t_->FillRectangle(ToD2DRect(r), b_);
    t_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

// The brush runs from r.bottom up to r.top, matching the direction in
// ComposedFigures::FillPalette. Nothing is drawn when no brush could be made.
void StraightFigures::FillPalette(const RectF& r, const GradientStop* stops) const {
    const ComPtr<ID2D1LinearGradientBrush> fill =
        MakePaletteBrush(t_, stops, D2D1::Point2F(r.left, r.bottom), D2D1::Point2F(r.left, r.top));
    if (fill) t_->FillRectangle(ToD2DRect(r), fill.get());
}

void StraightFigures::StrokeRect(const RectF& r, CLR colour, float width) const {
    t_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    Colour(colour, 1.0f);
    t_->DrawRectangle(ToD2DRect(r), b_, width);
    t_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}
