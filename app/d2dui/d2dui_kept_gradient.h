#pragma once
// Gradient brushes kept from paint to paint. Under Wine every brush and stop collection made inside a paint costs
// buffers and time, and the toolkit's windows repaint for every hover and live value. A kept gradient is made
// again only when the target it was made on is gone (a lost device, or an off-screen target made again at a new
// size) or when its colours change; the line or ellipse it spans and its opacity are set at each use.
#include "app/foundation/value_types.h"
#include "common/com_ptr.h"

#include <d2d1.h>

#include <cstdint>
#include <vector>

using halvex::ComPtr;

// Two stops: start at 0, end at endPosition.
struct GradientColours {
    CLR start;
    CLR end;
    float endPosition = 1.0f;
};

// The stop collection the two kinds of kept gradient share.
class KeptGradientStops {
public:
    // The collection on t; remade tells whether it is not the one the previous call returned.
    ID2D1GradientStopCollection* Get(ID2D1RenderTarget* t, const GradientColours& colours, bool& remade);
    void Reset();

private:
    // Held, not only compared: a new target made at the address of a released one must not pass for it.
    ComPtr<ID2D1RenderTarget> target_;
    ComPtr<ID2D1GradientStopCollection> stops_;
    GradientColours colours_;
};

// A kept brush of one kind: ID2D1LinearGradientBrush along a line, or ID2D1RadialGradientBrush over an ellipse.
template <class Brush, class Shape>
class KeptGradient {
public:
    // Null when t cannot make it.
    Brush* Get(ID2D1RenderTarget* t, const GradientColours& colours, const Shape& shape, float opacity = 1.0f);
    void Reset();

private:
    KeptGradientStops stops_;
    ComPtr<Brush> brush_;
};

using KeptLinearGradient = KeptGradient<ID2D1LinearGradientBrush, D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES>;
using KeptRadialGradient = KeptGradient<ID2D1RadialGradientBrush, D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES>;

// A horizontal linear gradient over many stops (a palette's 256 along a temperature axis) as a one-row bitmap of
// the colour at the middle of every pixel column, drawn through a bitmap brush. Under Wine a gradient brush's
// fragments walk every stop, so 256 stops over a plot cost the software rasteriser more than the rest of the pane;
// a bitmap brush reads one texel. The row is uploaded again only when a column's colour changes.
class KeptColumnFill {
public:
    // The brush over the columns [floor(left), ceil(right)) of t, each column the gradient's colour at its middle
    // along line (its y ignored; clamped beyond its ends). Null when t cannot make it or nothing spans.
    ID2D1BitmapBrush* Get(ID2D1RenderTarget* t, const D2D1_GRADIENT_STOP* stops, int count,
                          const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES& line, float left, float right);
    void Reset();

private:
    ComPtr<ID2D1RenderTarget> target_;
    ComPtr<ID2D1Bitmap> bitmap_;
    ComPtr<ID2D1BitmapBrush> brush_;
    std::vector<uint32_t> columns_;
};

// The colours of that gradient at the middles of the columns first, first + 1, ... as opaque BGRA, interpolated
// between stops as Direct2D does (straight, in the stops' own values).
void GradientColumns(const D2D1_GRADIENT_STOP* stops, int count, const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES& line,
                     int first, std::vector<uint32_t>& bgra);
