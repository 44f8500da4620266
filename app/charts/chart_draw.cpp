#include "app/charts/chart_draw.h"

#include "app/charts/line_outline.h"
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

void Text(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const std::wstring& text, const RectF& box,
          IDWriteTextFormat* format, const CLR& c) {
    if (!format || text.empty()) return;
    b->SetColor(ToD2DColor(c));
    b->SetOpacity(1.0f);
    t->DrawText(text.c_str(), static_cast<UINT32>(text.size()), format, ToD2DRect(box), b, D2D1_DRAW_TEXT_OPTIONS_CLIP);
}

void Texts(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const std::vector<ChartText>& texts) {
    for (const ChartText& text : texts) Text(t, b, text.text, text.box, text.format, text.colour);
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

// Ticks, grid lines and labels touch nowhere: drawn one kind after the other they look as drawn tick by tick.
void Axes(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& plot, const AxisLabels& labels) {
    AxisTicks(t, b, plot, labels);
    AxisGrid(t, b, plot);
    Texts(t, b, AxisTexts(plot, labels));
}

void AxisLines(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& plot) {
    Line(t, b, plot.left, plot.top, plot.left, plot.bottom, kAxisLine);
    Line(t, b, plot.left, plot.bottom, plot.right, plot.bottom, kAxisLine);
}

namespace {

void FillClipped(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, ID2D1PathGeometry* path, const RectF& clip,
                 const CLR& c) {
    if (!path) return;
    b->SetColor(ToD2DColor(c));
    b->SetOpacity(1.0f);
    t->PushAxisAlignedClip(ToD2DRect(clip), D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    t->FillGeometry(path, b);
    t->PopAxisAlignedClip();
}

}  // namespace

void FilledOutline(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, PathCache& cache, const std::vector<PointF>& points,
                   const RectF& clip, const CLR& c) {
    std::vector<D2D1_POINT_2F> figure;
    figure.reserve(points.size());
    for (const PointF& p : points) figure.push_back(D2D1::Point2F(p.x, p.y));
    FillClipped(t, b, cache.Get(figure, true), clip, c);
}

ID2D1PathGeometry* LineCache::Get(const std::vector<PointF>& points) {
    if (path_ && points == points_) return path_.get();
    path_.reset();
    points_.clear();
    ID2D1Factory* factory = D2DManager::GetInstance().d2dFactory.get();
    const std::vector<std::vector<PointF>> figures = LineOutlines(points, 1.0f);
    if (figures.empty() || !factory) return nullptr;
    ComPtr<ID2D1PathGeometry> path;
    ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(factory->CreatePathGeometry(path.receive())) || FAILED(path->Open(sink.receive()))) return nullptr;
    // Where the line overlaps itself the figures wind alike: the winding rule fills it once.
    sink->SetFillMode(D2D1_FILL_MODE_WINDING);
    for (const std::vector<PointF>& f : figures) {
        sink->BeginFigure(D2D1::Point2F(f[0].x, f[0].y), D2D1_FIGURE_BEGIN_FILLED);
        for (size_t i = 1; i < f.size(); ++i) sink->AddLine(D2D1::Point2F(f[i].x, f[i].y));
        sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    }
    if (FAILED(sink->Close())) return nullptr;
    path_ = path;
    points_ = points;
    return path_.get();
}

void LineThrough(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, LineCache& cache, const std::vector<PointF>& points,
                 const RectF& clip, const CLR& c) {
    FillClipped(t, b, cache.Get(points), clip, c);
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
