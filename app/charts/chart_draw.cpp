#include "app/charts/chart_draw.h"

#include "app/d2dui/d2dui_line.h"

#include <cwchar>

namespace chartdraw {

IDWriteTextFormat* AxisFormat(float size, int hAlign, int vAlign) {
    D2DManager& m = D2DManager::GetInstance();
    CString face = m.GetFontSlotFamily(3);
    if (face.IsEmpty()) face = L"Arial";
    return m.GetTextFormat(face, size, 0, hAlign, vAlign);
}

void Line(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, float x0, float y0, float x1, float y1, const CLR& c,
          float opacity, ID2D1StrokeStyle* style) {
    b->SetColor(ToD2DColor(c));
    b->SetOpacity(opacity);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    FillLine(t, b, D2D1::Point2F(x0, y0), D2D1::Point2F(x1, y1), 1.0f, style);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    b->SetOpacity(1.0f);
}

void AxisTicks(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& plot, const AxisLabels& labels) {
    for (const float x : XTicks(plot))
        Line(t, b, x, plot.bottom + labels.xTickTop, x, plot.bottom + labels.xTickBottom, kAxisText);
    for (const float y : YTicks(plot)) Line(t, b, plot.left - 6.0f, y, plot.left - 2.0f, y, kAxisText);
}

void AxisGrid(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& plot) {
    ID2D1StrokeStyle* dash = D2DManager::GetInstance().dashStroke.get();
    const std::vector<float> xs = XTicks(plot);
    for (size_t i = 1; i < xs.size(); ++i) Line(t, b, xs[i], plot.bottom, xs[i], plot.top, kGrid, 0.8f, dash);
    const std::vector<float> ys = YTicks(plot);
    for (size_t i = 1; i < ys.size(); ++i) Line(t, b, plot.left, ys[i], plot.right, ys[i], kGrid, 0.8f, dash);
}

std::vector<ChartText> AxisTexts(const RectF& plot, const AxisLabels& labels) {
    std::vector<ChartText> texts;
    if (labels.x) {
        IDWriteTextFormat* format = AxisFormat(labels.xSize, 1, 0);
        for (const float x : XTicks(plot))
            texts.push_back({labels.x(x),
                             RectF(x - labels.xHalfWidth, plot.bottom + labels.xTop, x + labels.xHalfWidth,
                                   plot.bottom + labels.xBottom),
                             format, kAxisText});
    }
    if (labels.y) {
        IDWriteTextFormat* format = AxisFormat(13.0f, 2, 4);
        for (const float y : YTicks(plot))
            texts.push_back(
                {labels.y(y), RectF(plot.left - 70.0f, y - 20.0f, plot.left - 15.0f, y + 20.0f), format, kAxisText});
    }
    return texts;
}

void AxisLines(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& plot) {
    Line(t, b, plot.left, plot.top, plot.left, plot.bottom, kAxisLine);
    Line(t, b, plot.left, plot.bottom, plot.right, plot.bottom, kAxisLine);
}

std::wstring Format1(float value) {
    wchar_t text[64];
    swprintf(text, 64, L"%.1f", static_cast<double>(value));
    return text;
}

std::wstring FormatInt(long long value) {
    wchar_t text[32];
    swprintf(text, 32, L"%lld", value);
    return text;
}

}  // namespace chartdraw
