#include "app/d2dui/d2dui_kept_gradient.h"

#include "app/d2dui/d2dui_control.h"

namespace {

bool SameColour(const CLR& a, const CLR& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

bool SameColours(const GradientColours& a, const GradientColours& b) {
    return SameColour(a.start, b.start) && SameColour(a.end, b.end) && a.endPosition == b.endPosition;
}

}  // namespace

ID2D1GradientStopCollection* KeptGradientStops::Get(ID2D1RenderTarget* t, const GradientColours& colours,
                                                    bool& remade) {
    remade = false;
    if (stops_ && t == target_.get() && SameColours(colours, colours_)) return stops_.get();
    Reset();
    remade = true;
    if (!t) return nullptr;
    const D2D1_GRADIENT_STOP stops[] = {{0.0f, ToD2DColor(colours.start)},
                                        {colours.endPosition, ToD2DColor(colours.end)}};
    if (FAILED(t->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, stops_.receive())))
        return nullptr;
    target_.reset(t);
    t->AddRef();
    colours_ = colours;
    return stops_.get();
}

void KeptGradientStops::Reset() {
    stops_.reset();
    target_.reset();
}

namespace {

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
    if (remade || !stops) brush_.reset();
    if (!stops) return nullptr;
    if (brush_) {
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

template class KeptGradient<ID2D1LinearGradientBrush, D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES>;
template class KeptGradient<ID2D1RadialGradientBrush, D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES>;

namespace {

bool SameStops(const std::vector<D2D1_GRADIENT_STOP>& kept, const D2D1_GRADIENT_STOP* stops, int count) {
    if (kept.size() != size_t(count)) return false;
    for (int i = 0; i < count; ++i) {
        const D2D1_GRADIENT_STOP &a = kept[size_t(i)], &b = stops[i];
        if (a.position != b.position || a.color.r != b.color.r || a.color.g != b.color.g ||
            a.color.b != b.color.b || a.color.a != b.color.a)
            return false;
    }
    return true;
}

}  // namespace

ID2D1LinearGradientBrush* KeptLinearStops::Get(ID2D1RenderTarget* t, const D2D1_GRADIENT_STOP* stops, int count,
                                               const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES& line) {
    if (brush_ && t == target_.get() && SameStops(stops_, stops, count)) {
        brush_->SetStartPoint(line.startPoint);
        brush_->SetEndPoint(line.endPoint);
        return brush_.get();
    }
    Reset();
    if (!t || count <= 0) return nullptr;
    ComPtr<ID2D1GradientStopCollection> collection;
    if (FAILED(t->CreateGradientStopCollection(stops, UINT32(count), collection.receive())) ||
        FAILED(t->CreateLinearGradientBrush(line, collection.get(), brush_.receive()))) {
        brush_.reset();
        return nullptr;
    }
    target_.reset(t);
    t->AddRef();
    stops_.assign(stops, stops + count);
    return brush_.get();
}

void KeptLinearStops::Reset() {
    brush_.reset();
    target_.reset();
    stops_.clear();
}
