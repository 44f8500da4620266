#pragma once
// Drawing steps the chart kinds share: the frame, the axes with their ticks,
// dashed grid lines and labels, and polylines clipped to the plot.
#include "app/charts/chart_axes.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_control.h"
#include "app/d2dui/d2dui_path_cache.h"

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

void Line(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, float x0, float y0, float x1, float y1, const CLR& c,
          float opacity = 1.0f, ID2D1StrokeStyle* style = nullptr);
void Text(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const std::wstring& text, const RectF& box,
          IDWriteTextFormat* format, const CLR& c);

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
void Texts(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const std::vector<ChartText>& texts);

// Ticks, dashed grid lines (not at the axes themselves) and labels of both axes.
void Axes(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& plot, const AxisLabels& labels);
// The same in three parts, for a chart that keeps what stays and lays the data between: the ticks outside the plot,
// the grid lines inside it (drawn over the data), and the labels' texts.
void AxisTicks(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& plot, const AxisLabels& labels);
void AxisGrid(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& plot);
std::vector<ChartText> AxisTexts(const RectF& plot, const AxisLabels& labels);
// The left and bottom edges of the plot.
void AxisLines(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& plot);
// The area inside a closed outline, filled and clipped to the plot. The chart's cache keeps the geometry while
// the points stay the same.
void FilledOutline(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, PathCache& cache, const std::vector<PointF>& points,
                   const RectF& clip, const CLR& c);

// The geometry of a one-pixel line through the points, kept while the points stay the same (Wine keeps memory
// for every geometry made). The line is filled, not stroked, so that its joints are bevelled on every platform
// (line_outline.h).
class LineCache {
public:
    ID2D1PathGeometry* Get(const std::vector<PointF>& points);

private:
    ComPtr<ID2D1PathGeometry> path_;
    std::vector<PointF> points_;
};
// A one-pixel line through the points, clipped to the plot, in the target's antialias mode.
void LineThrough(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, LineCache& cache, const std::vector<PointF>& points,
                 const RectF& clip, const CLR& c);

std::wstring Format1(float value);        // "%.1f"
std::wstring FormatInt(long long value);  // "%d"

}  // namespace chartdraw
