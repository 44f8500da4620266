#include "app/charts/chart_draw.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace chartdraw {

IDWriteTextFormat* AxisFormat(float size, int hAlign, int vAlign) {
    D2DManager& m = D2DManager::GetInstance();
    CString face = m.GetFontSlotFamily(3);
    if (face.IsEmpty()) face = L"Arial";
    return m.GetTextFormat(face, size, 0, hAlign, vAlign);
}

namespace {

// The colour at the opacity over a premultiplied pixel (source over).
void Cover(uint8_t* p, const CLR& c, float opacity) {
    const float keep = 1.0f - opacity;
    p[0] = uint8_t(std::lround(float(c.b) * opacity + float(p[0]) * keep));
    p[1] = uint8_t(std::lround(float(c.g) * opacity + float(p[1]) * keep));
    p[2] = uint8_t(std::lround(float(c.r) * opacity + float(p[2]) * keep));
    p[3] = uint8_t(std::lround(255.0f * opacity + float(p[3]) * keep));
}

// The pixels of a horizontal or vertical line one pixel wide, aliased: of those across it, only the one whose middle
// lies within half a pixel of its middle; along it, those whose middles it covers.
struct AxisRun {
    bool vertical = false;
    float across = 0.0f;
    // Along the line: where it starts, how long it is, and which way it runs (1 or -1).
    float start = 0.0f, length = 0.0f, direction = 1.0f;

    // False when the line is slanted or has no length.
    bool Of(float x0, float y0, float x1, float y1) {
        if ((x0 != x1 && y0 != y1) || (x0 == x1 && y0 == y1)) return false;
        vertical = x0 == x1;
        across = vertical ? x0 : y0;
        start = vertical ? y0 : x0;
        const float delta = vertical ? y1 - y0 : x1 - x0;
        length = std::fabs(delta);
        direction = delta < 0.0f ? -1.0f : 1.0f;
        return true;
    }

    // The part from a to b along the line, measured from its start (a < b).
    void Paint(const PixelRows& layer, float a, float b, const CLR& c, float opacity) const {
        const int line = int(std::ceil(across - 1.0f));
        if (line < 0 || line >= (vertical ? layer.width : layer.height)) return;
        const float p = start + direction * a, q = start + direction * b;
        const int first = std::max(0, int(std::ceil(std::min(p, q) - 0.5f)));
        const int end = std::min(vertical ? layer.height : layer.width, int(std::ceil(std::max(p, q) - 0.5f)));
        for (int i = first; i < end; ++i) {
            const int x = vertical ? line : i, y = vertical ? i : line;
            Cover(layer.data + size_t(y) * layer.stride + size_t(x) * 4, c, opacity);
        }
    }
};

}  // namespace

void Line(const PixelRows& layer, float x0, float y0, float x1, float y1, const CLR& c, float opacity) {
    AxisRun run;
    if (layer.data && run.Of(x0, y0, x1, y1)) run.Paint(layer, 0.0f, run.length, c, opacity);
}

void DashedLine(const PixelRows& layer, float x0, float y0, float x1, float y1, const CLR& c, float opacity) {
    AxisRun run;
    if (!layer.data || !run.Of(x0, y0, x1, y1)) return;
    for (float a = 0.0f; a < run.length; a += 6.0f) run.Paint(layer, a, std::min(a + 3.0f, run.length), c, opacity);
}

void AxisTicks(const PixelRows& layer, const RectF& plot, const AxisLabels& labels) {
    for (const float x : XTicks(plot))
        Line(layer, x, plot.bottom + labels.xTickTop, x, plot.bottom + labels.xTickBottom, kAxisText);
    for (const float y : YTicks(plot)) Line(layer, plot.left - 6.0f, y, plot.left - 2.0f, y, kAxisText);
}

void AxisGrid(const PixelRows& layer, const RectF& plot) {
    const std::vector<float> xs = XTicks(plot);
    for (size_t i = 1; i < xs.size(); ++i) DashedLine(layer, xs[i], plot.bottom, xs[i], plot.top, kGrid, 0.8f);
    const std::vector<float> ys = YTicks(plot);
    for (size_t i = 1; i < ys.size(); ++i) DashedLine(layer, plot.left, ys[i], plot.right, ys[i], kGrid, 0.8f);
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

void AxisLines(const PixelRows& layer, const RectF& plot) {
    Line(layer, plot.left, plot.top, plot.left, plot.bottom, kAxisLine);
    Line(layer, plot.left, plot.bottom, plot.right, plot.bottom, kAxisLine);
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
