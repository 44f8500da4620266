#pragma once
// The level/span bar as plain arithmetic: its plot and value-box rectangles, the temperature axis, the
// display range band and its handles, the drag rules that scroll the axis, and typed values. The bar window
// only feeds mouse points and keys in and writes the results into the camera.
#include "app/foundation/value_types.h"

// The rectangles of the plot area; firstCell is the first cell of the grid's stretching row.
struct SpanLayout {
    RectF outer;    // the cell with its bottom raised by 40
    RectF inner;    // outer inset by 10
    RectF lowBox;   // the typed low value, at the inner top-left
    RectF highBox;  // the typed high value, at the inner top-right
};
SpanLayout LayoutSpan(const RectF& firstCell);

// The display range and the span of the axis, with the camera's limits (all deg C).
struct SpanState {
    float windowLow = 0.0f;
    float windowHigh = 0.0f;
    float rangeLow = 0.0f;
    float rangeHigh = 0.0f;
    float limitLow = 0.0f;
    float limitHigh = 0.0f;
};

// The axis is valid only while it spans some width and some temperatures.
bool AxisUsable(const RectF& inner, const SpanState& s);
// x of a temperature on the axis and its inverse; the inner left / window low when the axis is unusable.
float AxisX(const RectF& inner, const SpanState& s, float t);
float AxisT(const RectF& inner, const SpanState& s, float x);
// An axis with no width of temperatures takes the range (or, failing that, the limits) widened by 5.
void RepairWindow(SpanState& s);

struct SpanRects {
    RectF range;
    RectF lowHandle;
    RectF highHandle;
};
SpanRects RangeRects(const SpanLayout& layout, const SpanState& s);

// Degrees one mouse move scrolls the axis by, from a distance d in px: 0.0099 up to 0.1989.
float SpanStep(float d);

// The low or high handle pulled to x (pressX: where the drag began).
void DragLowHandle(SpanState& s, const RectF& inner, float x, float pressX);
void DragHighHandle(SpanState& s, const RectF& inner, float x, float pressX);
// The band moved so that its left edge is at newLeft (px); it keeps its width in degrees.
void DragBand(SpanState& s, const RectF& inner, float newLeft);

struct SpanHover {
    int range = 0;
    int low = 0;
    int high = 0;
};
// At most one flag is set, and a handle wins over the band whose end it straddles.
void UpdateSpanHover(SpanHover& hover, const SpanRects& r, PointF p);

// A typed value in the display unit (0 Celsius, 1 Fahrenheit, any other unit reads 0) to deg C within the limits.
float TypedTemperature(const wchar_t* text, int tempFormat, float limitLow, float limitHigh);
// A typed low keeps at least 1 degree below the high end and the axis starts 5 below it; the high likewise.
void ApplyTypedLow(SpanState& s, float v);
void ApplyTypedHigh(SpanState& s, float v);

// Which parameter sliders a mapping mode uses: bit 0 slider 300, bit 1 slider 400.
int SlidersForMappingMode(int mode);
