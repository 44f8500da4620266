#pragma once
// The axes of the chart kinds: their ticks, dashed grid lines and edges, painted on the CPU into the kept layers
// with the pixels Direct2D's aliased drawing lights, and the axis labels' texts that the picture lays on
// (chart_compose.h).
#include "app/charts/chart_axes.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_control.h"
#include "app/figures/pixel_blend.h"

#include <functional>
#include <string>
#include <vector>

namespace chartdraw {

inline const CLR kAxisText{200, 200, 200};
inline const CLR kAxisLine{150, 150, 150};
inline const CLR kGrid{64, 62, 77};
inline const CLR kAccent{118, 194, 175};

// The text format of the axis labels: font slot 3 (Arial without one) at the size, not bold.
IDWriteTextFormat* AxisFormat(float size, int hAlign, int vAlign);

// A horizontal or vertical line one pixel wide from (x0, y0) to (x1, y1): the pixels whose middles lie in the
// rectangle one pixel wide centred on it (middles on its left or top edge in, on its right or bottom edge out), in
// the colour at the opacity laid over the layer's premultiplied pixels. A slanted line paints nothing.
void Line(const PixelRows& layer, float x0, float y0, float x1, float y1, const CLR& c, float opacity = 1.0f);
// The same line as the charts' dash stroke draws it: dashes of three pixels and gaps of three from (x0, y0) on. The
// stroke's round dash ends reach less than half a pixel past a dash's end: where the dashes end on whole pixels,
// as every chart's do, they light no pixel more.
void DashedLine(const PixelRows& layer, float x0, float y0, float x1, float y1, const CLR& c, float opacity);

struct AxisLabels {
    // Label text of an x or y tick position.
    std::function<std::wstring(float x)> x;
    std::function<std::wstring(float y)> y;
    float xHalfWidth = 30.0f;  // label box (x - half, bottom + top, x + half, bottom + bottom)
    float xTop = 10.0f;
    float xBottom = 40.0f;
    float xTickTop = 2.0f;  // tick from bottom + top to bottom + bottom
    float xTickBottom = 6.0f;
    float xSize = 13.0f;
};
// A text as a chart shows it: laid out in its box in the format, cut at the box, in the colour.
struct ChartText {
    std::wstring text;
    RectF box;
    IDWriteTextFormat* format = nullptr;
    CLR colour;
};
// The axes in three parts, the data laid between them: the ticks outside the plot, the grid lines inside it
// (not at the axes themselves; laid over the data), and the labels' texts.
void AxisTicks(const PixelRows& layer, const RectF& plot, const AxisLabels& labels);
void AxisGrid(const PixelRows& layer, const RectF& plot);
std::vector<ChartText> AxisTexts(const RectF& plot, const AxisLabels& labels);
// The left and bottom edges of the plot.
void AxisLines(const PixelRows& layer, const RectF& plot);

std::wstring Format1(float value);        // "%.1f"
std::wstring FormatInt(long long value);  // "%d"

}  // namespace chartdraw
