/*
 * Keeps Direct2D gradient resources between paints and lends out plain pointers to them. A kept
 * gradient first asks its stop collection, which reports whether it was made anew; that report
 * decides whether the brush is dropped or just refitted to the shape and opacity. A column fill
 * computes a row of pixels at each call, compares it with the row last uploaded and writes the
 * bitmap when they differ. Both hold a reference to their target. A caller that needs a returned
 * pointer past the next Get or Reset must add a reference of its own.
 */
#include "app/d2dui/d2dui_kept_gradient.h"

#include "app/d2dui/d2dui_control.h"

#include <algorithm>
#include <cmath>

namespace {

bool SameColour(const CLR& a, const CLR& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// endPosition is compared exactly, so even a tiny change of it makes a new collection.
bool SameColours(const GradientColours& a, const GradientColours& b) {
    return SameColour(a.start, b.start) && SameColour(a.end, b.end) && a.endPosition == b.endPosition;
}

}  // namespace

// remade is also true when making the collection fails, so that the caller drops a brush built on
// the old one.
ID2D1GradientStopCollection* KeptGradientStops::Get(ID2D1RenderTarget* t, const GradientColours& colours,
                                                    bool& remade) {
    remade = false;
    // The test of stops_ covers the first call and a call after a failure; colours_ means nothing
    // while stops_ is null.
    if (stops_ && t == target_.get() && SameColours(colours, colours_)) return stops_.get();
    Reset();
    remade = true;
    if (!t) return nullptr;
    const D2D1_GRADIENT_STOP stops[] = {{0.0f, ToD2DColor(colours.start)},
                                        {colours.endPosition, ToD2DColor(colours.end)}};
    if (FAILED(t->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, stops_.receive())))
        return nullptr;
    target_.reset(t);
    // The pointer is the caller's, so target_ needs a reference of its own to release later.
    t->AddRef();
    colours_ = colours;
    return stops_.get();
}

void KeptGradientStops::Reset() {
    stops_.reset();
    target_.reset();
}

namespace {

// The two MakeBrush and two Fit overloads are picked by the brush and shape types, which lets one
// template body serve both kinds.
HRESULT MakeBrush(ID2D1RenderTarget* t, const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES& line, float opacity,
                  ID2D1GradientStopCollection* stops, ID2D1LinearGradientBrush** brush) {
    return t->CreateLinearGradientBrush(line, D2D1::BrushProperties(opacity), stops, brush);
}

HRESULT MakeBrush(ID2D1RenderTarget* t, const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES& shape, float opacity,
                  ID2D1GradientStopCollection* stops, ID2D1RadialGradientBrush** brush) {
    return t->CreateRadialGradientBrush(shape, D2D1::BrushProperties(opacity), stops, brush);
}

void Fit(ID2D1LinearGradientBrush* brush, const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES& line) {
    brush->SetStartPoint(line.startPoint);
    brush->SetEndPoint(line.endPoint);
}

void Fit(ID2D1RadialGradientBrush* brush, const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES& shape) {
    brush->SetCenter(shape.center);
    brush->SetGradientOriginOffset(shape.gradientOriginOffset);
    brush->SetRadiusX(shape.radiusX);
    brush->SetRadiusY(shape.radiusY);
}

}  // namespace

template <class Brush, class Shape>
Brush* KeptGradient<Brush, Shape>::Get(ID2D1RenderTarget* t, const GradientColours& colours, const Shape& shape,
                                       float opacity) {
    bool remade = false;
    ID2D1GradientStopCollection* stops = stops_.Get(t, colours, remade);
    // A Direct2D gradient brush cannot be given other stops once made, so new stops need a new
    // brush.
    if (remade || !stops) brush_.reset();
    if (!stops) return nullptr;
    if (brush_) {
        // The kept brush still has the shape and opacity of its last use.
        Fit(brush_.get(), shape);
        brush_->SetOpacity(opacity);
    } else if (FAILED(MakeBrush(t, shape, opacity, stops, brush_.receive()))) {
        return nullptr;
    }
    return brush_.get();
}

template <class Brush, class Shape>
void KeptGradient<Brush, Shape>::Reset() {
    brush_.reset();
    stops_.Reset();
}

// The template bodies are in this .cpp, so other sources can link just the two kinds instantiated
// here.
template class KeptGradient<ID2D1LinearGradientBrush, D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES>;
template class KeptGradient<ID2D1RadialGradientBrush, D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES>;

// bgra's size sets how many columns are computed. Example: a line from x 100 to 200, first 100 and
// i 49 give x 149.5 and p 0.495; with stops at 0, 0.25, 0.5 and 1 the colour lies 0.98 of the way
// from the second stop to the third.
void GradientColumns(const D2D1_GRADIENT_STOP* stops, int count, const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES& line,
                     int first, std::vector<uint32_t>& bgra) {
    if (!stops || count <= 0) {
        std::fill(bgra.begin(), bgra.end(), 0xff000000u);
        return;
    }
    const float x0 = line.startPoint.x, length = line.endPoint.x - line.startPoint.x;
    // Rounds to the nearest step: 0.5 gives 127.5 and so 128. The clamp keeps a component from
    // spilling into its neighbour's bits.
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // The stop found for one column is where the next one's search starts.
    int stop = 0;
    for (size_t i = 0; i < bgra.size(); ++i) {
        const float x = float(first) + float(i) + 0.5f;
        // A line of no length shows its first colour, as the gradient brush does.
        const float p = length != 0.0f ? (x - x0) / length : 0.0f;
        D2D1_COLOR_F c;
        // The two end tests leave p strictly between the first and last positions, so at least two
        // stops exist below and stop + 1 is a valid index.
        if (p <= stops[0].position) {
            c = stops[0].color;
        } else if (p >= stops[count - 1].position) {
            c = stops[count - 1].color;
        } else {
            while (stop > 0 && stops[stop].position > p) --stop;
            while (stop + 2 < count && stops[stop + 1].position <= p) ++stop;
            // With positions in rising order, a.position <= p < b.position holds here. The
            // backward walk serves a line that runs right to left, where p falls from column to
            // column.
            const D2D1_GRADIENT_STOP &a = stops[stop], &b = stops[stop + 1];
            const float span = b.position - a.position, t = span > 0.0f ? (p - a.position) / span : 1.0f;
            c = D2D1::ColorF(a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
                             a.color.b + (b.color.b - a.color.b) * t, 1.0f);
        }
        // Blue is in the lowest byte, which on a little-endian machine is the memory order of
        // B8G8R8A8. Alpha is full, so premultiplied and straight values are the same.
        bgra[i] = 0xff000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
}

ID2D1BitmapBrush* KeptColumnFill::Get(ID2D1RenderTarget* t, const D2D1_GRADIENT_STOP* stops, int count,
                                      const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES& line, float left, float right) {
    // For left 10.3 and right 20.2, first is 10 and width is 21 - 10 = 11.
    const int first = int(std::floor(left)), width = int(std::ceil(right)) - first;
    // left == right at a fraction would still give a width of 1 (10.5 spans 10 to 11), hence the
    // separate test.
    if (!t || width <= 0 || !(right > left)) return nullptr;
    if (t != target_.get()) Reset();
    std::vector<uint32_t> columns(static_cast<size_t>(width));
    GradientColumns(stops, count, line, first, columns);
    if (bitmap_ && bitmap_->GetPixelSize().width != UINT32(width)) bitmap_.reset();
    if (!bitmap_) {
        // The old brush refers to the old bitmap. Emptying columns_ makes the comparison below
        // fail, so the new bitmap gets its pixels.
        brush_.reset();
        columns_.clear();
        const D2D1_BITMAP_PROPERTIES props =
            D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
        if (FAILED(t->CreateBitmap(D2D1::SizeU(UINT32(width), 1), props, bitmap_.receive()))) {
            Reset();
            return nullptr;
        }
    }
    if (columns != columns_) {
        if (FAILED(bitmap_->CopyFromMemory(nullptr, columns.data(), UINT32(width) * 4))) {
            Reset();
            return nullptr;
        }
        columns_ = std::move(columns);
    }
    if (!brush_) {
        // Clamped both ways: the one row stands for every row, the end columns for whatever lies beyond them.
        const D2D1_BITMAP_BRUSH_PROPERTIES props = D2D1::BitmapBrushProperties(
            D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
        if (FAILED(t->CreateBitmapBrush(bitmap_.get(), props, brush_.receive()))) {
            Reset();
            return nullptr;
        }
    }
    // Puts texel 0 on column first. It is set at each call because first can change while the
    // width and colours stay the same.
    brush_->SetTransform(D2D1::Matrix3x2F::Translation(float(first), 0.0f));
    // Recorded only once everything has been made; the failure paths above have already reset the
    // rest.
    if (!target_) {
        target_.reset(t);
        t->AddRef();
    }
    return brush_.get();
}

void KeptColumnFill::Reset() {
    brush_.reset();
    bitmap_.reset();
    target_.reset();
    columns_.clear();
}
