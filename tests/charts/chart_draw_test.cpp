// The charts' drawing: the kept layers' axes and the data's shapes painted on CPU pixels, checked by sampling pixels
// away from edges (chart_chrome_test.cpp holds the axes to Direct2D's pixels).
#include "app/charts/chart_compose.h"
#include "app/charts/chart_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool Same(const CLR& a, const CLR& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A picture composed on the CPU, black to start with.
struct CpuPicture {
    CpuPicture(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    }
    PixelRows Rows() { return {pixels.data(), width, height, size_t(width) * 4}; }
    CLR At(int x, int y) const {
        const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return CLR(p[2], p[1], p[0]);
    }
    int width, height;
    std::vector<uint8_t> pixels;
};

// An aliased one-pixel line on a whole coordinate lands on either pixel beside it.
bool LineAt(const CpuPicture& w, int x, int y, bool vertical, const CLR& c) {
    return Same(w.At(x, y), c) || Same(vertical ? w.At(x - 1, y) : w.At(x, y - 1), c);
}

TEST(ChartCompose, HistogramAreaIsFilledUnderTheOutlineAndClippedToThePlot) {
    CpuPicture picture(400, 250);
    const ChartLayout layout = ChartLayoutOf(0, 0, 400, 250);
    // Two bins over 0..10 degrees: the first full height, the second half.
    const int32_t counts[2] = {10, 5};
    const float edges[3] = {0.0f, 5.0f, 10.0f};
    const HistogramView h = MakeHistogramView(2, counts, edges, 256);
    chartcompose::FillOutline(picture.Rows(), HistogramOutline(layout.plot, h), layout.plot, chartdraw::kAccent);
    // Just above the plot's bottom, in the middle: inside the area.
    EXPECT_TRUE(Same(picture.At(200, 205), chartdraw::kAccent));
    // Near the top of the plot at its right end the outline has come down: outside.
    EXPECT_TRUE(Same(picture.At(370, 65), CLR(0, 0, 0)));
    // Below the plot nothing is drawn.
    EXPECT_TRUE(Same(picture.At(200, 230), CLR(0, 0, 0)));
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

// A column profile of a live frame: more samples than the plot has pixels, each with a little noise. A line whose
// joints were mitred turned almost back on itself at many of them and drew spikes far off the line.
TEST(ChartCompose, DenseNoisyLineStaysOnItsPoints) {
    const RectF plot = ChartLayoutOf(0, 0, 400, 250).plot;
    std::vector<float> samples(384);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float x = static_cast<float>(i);
        const float bump = 7.0f * std::exp(-(x - 140.0f) * (x - 140.0f) / 300.0f);
        samples[i] = 8.6f + 24.5f * x / 383.0f + bump + 0.15f * static_cast<float>(int(i * 7919 % 13) - 6) / 6.0f;
    }
    const std::vector<PointF> line = ProfilePoints(plot, samples.data(), int(samples.size()));
    for (const Edges edges : {Edges::Aliased, Edges::Antialiased}) {
        SCOPED_TRACE(edges == Edges::Aliased ? "aliased" : "antialiased");
        CpuPicture picture(400, 250);
        chartcompose::Line(picture.Rows(), line, plot, chartdraw::kAccent, edges);
        int lit = 0, astray = 0, gaps = 0;
        for (int x = 0; x < 400; ++x) {
            bool column = false;
            for (int y = 0; y < 250; ++y) {
                if (picture.At(x, y).g < 40) continue;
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

// The time plot's marker: a one-pixel column, aliased as Direct2D draws it, in dashes of three pixels with gaps of
// three from the top, the last dash cut at the bottom, blended by its opacity.
TEST(ChartCompose, DashedColumnLightsOneColumnInDashes) {
    const struct {
        float x, top, bottom;
        int column;
        std::vector<int> rows;
    } cases[] = {
        {20.3f, 10.0f, 24.0f, 20, {10, 11, 12, 16, 17, 18, 22, 23}},
        {19.6f, 10.0f, 24.0f, 19, {10, 11, 12, 16, 17, 18, 22, 23}},
        {20.0f, 4.4f, 12.0f, 19, {4, 5, 6, 10, 11}},
        {0.2f, 0.0f, 3.0f, 0, {0, 1, 2}},
        {-0.6f, 0.0f, 3.0f, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " from " << c.top << " to " << c.bottom);
        CpuPicture picture(40, 30);
        chartcompose::DashedColumn(picture.Rows(), c.x, c.top, c.bottom, CLR(255, 0, 0), 0.5f);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool dash = x == c.column && std::find(c.rows.begin(), c.rows.end(), y) != c.rows.end();
                EXPECT_EQ(picture.At(x, y).r, dash ? 128 : 0) << x << ", " << y;
            }
    }
}

TEST(ChartDraw, AxesPaintTicksAndGridInTheirColours) {
    CpuPicture w(400, 250);
    const RectF plot = ChartLayoutOf(0, 0, 400, 250).plot;
    chartdraw::AxisTicks(w.Rows(), plot, chartdraw::AxisLabels{});
    chartdraw::AxisGrid(w.Rows(), plot);
    chartdraw::AxisLines(w.Rows(), plot);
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
