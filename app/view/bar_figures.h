#pragma once
// The bars' moving figures (the level/span bar's histogram, range and value boxes, the colour bar's tick labels
// and isotherm bands), drawn by the same calls on the picture a bar composes on the CPU or, when it cannot
// compose, straight on a Direct2D target. A bar walks its figures once, through either of these.
#include "app/camera/frame_records.h"
#include "app/d2dui/d2dui_control.h"
#include "app/figures/cpu_shapes.h"
#include "app/view/level_span_model.h"
#include "common/com_ptr.h"

#include <d2d1.h>
#include <dwrite.h>

#include <vector>

// The histogram as drawn: its outline (ending with its two corners on the plot's bottom), its palette fill along
// the axis and the clip to the plot.
struct SpanHistogram {
    std::vector<D2D1_POINT_2F> outline;
    D2D1_GRADIENT_STOP stops[256];
    D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line;
    D2D1_RECT_F clip;
};

// The frame's histogram on the plot of layout along the axis of s, filled in the palette's colours rgb (256 red,
// green, blue triples) where the frame's levels put them; false when the axis cannot show it.
bool MakeSpanHistogram(const SpanLayout& layout, const SpanState& s, const HistogramResult& h,
                       const float (&levels)[257], const uint8_t* rgb, SpanHistogram& figure);

class ComposedFigures {
public:
    explicit ComposedFigures(const PixelRows& picture) : picture_(picture) {}
    void Histogram(const SpanHistogram& figure) const;
    void Fill(const RectF& r, float radius, CLR colour, float opacity) const;
    void Stroke(const RectF& r, float radius, float width, CLR colour, float opacity) const;
    void Text(const CString& text, CLR colour, IDWriteTextFormat* format, const D2D1_RECT_F& box) const;
    void FillRect(const RectF& r, CLR colour, Edges edges) const;
    // The rectangle in a palette's 256 stops from its bottom (stop 0) to its top; antialiased.
    void FillPalette(const RectF& r, const GradientStop* stops) const;
    void StrokeRect(const RectF& r, CLR colour, float width) const;

private:
    PixelRows picture_;
};

class StraightFigures {
public:
    StraightFigures(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) : t_(target), b_(brush) {}
    void Histogram(const SpanHistogram& figure) const;
    void Fill(const RectF& r, float radius, CLR colour, float opacity) const;
    void Stroke(const RectF& r, float radius, float width, CLR colour, float opacity) const;
    void Text(const CString& text, CLR colour, IDWriteTextFormat* format, const D2D1_RECT_F& box) const;
    void FillRect(const RectF& r, CLR colour, Edges edges) const;
    void FillPalette(const RectF& r, const GradientStop* stops) const;
    void StrokeRect(const RectF& r, CLR colour, float width) const;

private:
    void Colour(CLR c, float opacity) const;
    ID2D1RenderTarget* t_;
    ID2D1SolidColorBrush* b_;
};

// A palette's stops as Direct2D's, and a brush of them on t running from `from` (stop 0) to `to`; null when t
// refuses it.
void ToD2DStops(const GradientStop* stops, D2D1_GRADIENT_STOP (&d2dStops)[256]);
halvex::ComPtr<ID2D1LinearGradientBrush> MakePaletteBrush(ID2D1RenderTarget* t, const GradientStop* stops, D2D1_POINT_2F from,
                                                  D2D1_POINT_2F to);
