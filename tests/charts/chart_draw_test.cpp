// The charts' drawing steps on a WIC bitmap target, checked by sampling pixels away from edges.
#include "app/charts/chart_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class WicTarget {
public:
    WicTarget(UINT w, UINT h) : width_(w) {
        D2DManager& m = D2DManager::GetInstance();
        m.wicFactory->CreateBitmap(w, h, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, bitmap_.receive());
        const auto props =
            D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                         D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
        m.d2dFactory->CreateWicBitmapRenderTarget(bitmap_.get(), props, target_.receive());
        target_->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush_.receive());
    }
    ID2D1RenderTarget* t() { return target_.get(); }
    ID2D1SolidColorBrush* b() { return brush_.get(); }
    // Red, green, blue of a pixel.
    CLR At(UINT x, UINT y) {
        WICRect r{0, 0, static_cast<INT>(width_), static_cast<INT>(y + 1)};
        std::vector<BYTE> rows(size_t(width_) * 4 * (y + 1));
        bitmap_->CopyPixels(&r, width_ * 4, static_cast<UINT>(rows.size()), rows.data());
        const BYTE* p = &rows[(size_t(y) * width_ + x) * 4];
        return CLR(p[2], p[1], p[0]);
    }
    // Every pixel, blue, green, red, alpha, row by row.
    std::vector<BYTE> Pixels(UINT height) {
        std::vector<BYTE> all(size_t(width_) * 4 * height);
        bitmap_->CopyPixels(nullptr, width_ * 4, static_cast<UINT>(all.size()), all.data());
        return all;
    }

private:
    UINT width_;
    ComPtr<IWICBitmap> bitmap_;
    ComPtr<ID2D1RenderTarget> target_;
    ComPtr<ID2D1SolidColorBrush> brush_;
};

bool Same(const CLR& a, const CLR& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// An aliased one-pixel line on a whole coordinate lands on either pixel beside it.
bool LineAt(WicTarget& w, UINT x, UINT y, bool vertical, const CLR& c) {
    return Same(w.At(x, y), c) || Same(vertical ? w.At(x - 1, y) : w.At(x, y - 1), c);
}

TEST(ChartDraw, HistogramAreaIsFilledUnderTheOutlineAndClippedToThePlot) {
    WicTarget w(400, 250);
    const ChartLayout layout = ChartLayoutOf(0, 0, 400, 250);
    // Two bins over 0..10 degrees: the first full height, the second half.
    const int32_t counts[2] = {10, 5};
    const float edges[3] = {0.0f, 5.0f, 10.0f};
    const HistogramView h = MakeHistogramView(2, counts, edges, 256);
    w.t()->BeginDraw();
    w.t()->Clear(D2D1::ColorF(0, 0, 0, 1));
    PathCache cache;
    chartdraw::FilledOutline(w.t(), w.b(), cache, HistogramOutline(layout.plot, h), layout.plot, chartdraw::kAccent);
    ASSERT_HRESULT_SUCCEEDED(w.t()->EndDraw());
    // Just above the plot's bottom, in the middle: inside the area.
    EXPECT_TRUE(Same(w.At(200, 205), chartdraw::kAccent));
    // Near the top of the plot at its right end the outline has come down: outside.
    EXPECT_TRUE(Same(w.At(370, 65), CLR(0, 0, 0)));
    // Below the plot nothing is drawn.
    EXPECT_TRUE(Same(w.At(200, 230), CLR(0, 0, 0)));
}

// Distance from (x, y) to the nearest segment of the line.
float DistanceToLine(const std::vector<PointF>& line, float x, float y) {
    float best = 1e9f;
    for (size_t i = 1; i < line.size(); ++i) {
        const PointF a = line[i - 1], e = line[i];
        const float dx = e.x - a.x, dy = e.y - a.y;
        const float len2 = dx * dx + dy * dy;
        const float u = len2 > 0.0f ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, std::hypot(x - (a.x + u * dx), y - (a.y + u * dy)));
    }
    return best;
}

// A column profile of a live frame: more samples than the plot has pixels, each with a little noise. A stroke
// with mitred joints turned almost back on itself at many of them and drew spikes far off the line.
TEST(ChartDraw, DenseNoisyLineStaysOnItsPoints) {
    WicTarget w(400, 250);
    const RectF plot = ChartLayoutOf(0, 0, 400, 250).plot;
    std::vector<float> samples(384);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float x = static_cast<float>(i);
        const float bump = 7.0f * std::exp(-(x - 140.0f) * (x - 140.0f) / 300.0f);
        samples[i] = 8.6f + 24.5f * x / 383.0f + bump + 0.15f * static_cast<float>(int(i * 7919 % 13) - 6) / 6.0f;
    }
    const std::vector<PointF> line = ProfilePoints(plot, samples.data(), int(samples.size()));
    for (const D2D1_ANTIALIAS_MODE mode : {D2D1_ANTIALIAS_MODE_ALIASED, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE}) {
        SCOPED_TRACE(mode == D2D1_ANTIALIAS_MODE_ALIASED ? "aliased" : "antialiased");
        w.t()->BeginDraw();
        w.t()->Clear(D2D1::ColorF(0, 0, 0, 1));
        w.t()->SetAntialiasMode(mode);
        chartdraw::LineCache cache;
        chartdraw::LineThrough(w.t(), w.b(), cache, line, plot, chartdraw::kAccent);
        ASSERT_HRESULT_SUCCEEDED(w.t()->EndDraw());
        const std::vector<BYTE> pixels = w.Pixels(250);
        int lit = 0, astray = 0, gaps = 0;
        for (UINT x = 0; x < 400; ++x) {
            bool column = false;
            for (UINT y = 0; y < 250; ++y) {
                if (pixels[(size_t(y) * 400 + x) * 4 + 1] < 40) continue;
                ++lit;
                column = true;
                // A pixel's centre within a pixel and a half of the line: what a one-pixel line may touch.
                if (DistanceToLine(line, float(x) + 0.5f, float(y) + 0.5f) > 1.5f) ++astray;
            }
            // The line runs unbroken from its first point to its last.
            if (!column && float(x) > line.front().x + 1.0f && float(x) < line.back().x - 1.0f) ++gaps;
        }
        EXPECT_GT(lit, 300);
        EXPECT_EQ(gaps, 0);
        EXPECT_EQ(astray, 0);
    }
}

TEST(ChartDraw, AxesDrawTicksAndGridInTheirColours) {
    WicTarget w(400, 250);
    const RectF plot = ChartLayoutOf(0, 0, 400, 250).plot;
    w.t()->BeginDraw();
    w.t()->Clear(D2D1::ColorF(0, 0, 0, 1));
    chartdraw::Axes(w.t(), w.b(), plot, chartdraw::AxisLabels{});
    chartdraw::AxisLines(w.t(), w.b(), plot);
    ASSERT_HRESULT_SUCCEEDED(w.t()->EndDraw());
    // The axis lines: the left edge halfway down.
    EXPECT_TRUE(LineAt(w, 70, 135, true, chartdraw::kAxisLine));
    // An x tick below the bottom at the plot's left end.
    EXPECT_TRUE(LineAt(w, 70, 214, true, chartdraw::kAxisText));
    // A y tick left of the axis at the bottom.
    EXPECT_TRUE(LineAt(w, 66, 210, false, chartdraw::kAxisText));
    // The middle of a plot cell stays empty.
    EXPECT_TRUE(Same(w.At(95, 190), CLR(0, 0, 0)));
}

}  // namespace
