// Each chart kind's chrome painted on the CPU against Direct2D's aliased drawing of the same chrome (how the kept
// layers were drawn before): every pixel equal, but the background gradient's within one level.
#include "app/charts/chart_axes.h"
#include "app/charts/chart_chrome.h"
#include "app/charts/chart_draw.h"
#include "app/charts/time_plot_window.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_line.h"
#include "wic_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Compares two drawings of the same chrome pixel by pixel. Reference draws with Direct2D through
// Drawn, Painted runs the CPU painters into a plain buffer, and Differences counts the pixels that
// disagree and names the first few. The chrome comes in two layers, one under the data and one
// over it, and each is checked for every kind at every size. Both sides take their geometry from
// the same layout functions, so a wrong layout passes here; only the painting is tested. A change
// to the look of a painter has to be made in Reference too.
const int kEveryKind[] = {kChartHistogram, kChartProfile, kChartTimePlot, kChartOcilloscope};
// Even and odd sizes, so that ticks and grid lines also fall between whole pixels, where the
// choice of the lit pixel matters.
const struct {
    int width, height;
} kSizes[] = {{470, 256}, {401, 250}, {333, 187}};

// The reference, drawn by Direct2D as the layers drew it.
struct Reference {
    // Both pointers are borrowed from the WicTarget in Drawn and are not released here, so a
    // Reference must not outlive that target.
    ID2D1RenderTarget* t;
    ID2D1SolidColorBrush* b;

    // Leaves the brush opaque and the target antialiased per primitive again. The fills in Under
    // set only a colour, so an opacity of 0.8 left by a grid dash would show in a later fill.
    void Line(float x0, float y0, float x1, float y1, const CLR& c, float opacity = 1.0f) {
        b->SetColor(ToD2DColor(c));
        b->SetOpacity(opacity);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        FillLine(t, b, D2D1::Point2F(x0, y0), D2D1::Point2F(x1, y1), 1.0f);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
        b->SetOpacity(1.0f);
    }

    // Wine's Direct2D strokes a dashed line whole (it leaves stroke styles out), so the charts' dash stroke is laid
    // here dash by dash: three on, three off from the line's start. Its round dash ends reach less than half a pixel
    // past a dash's end, and no pixel middle further where the dashes end on whole pixels, as the charts' do.
    void DashedLine(float x0, float y0, float x1, float y1) {
        // Only upright and level lines are meant: when the x values differ, y0 serves for both
        // ends and y1 is not read.
        const bool vertical = x0 == x1;
        const float start = vertical ? y0 : x0, delta = vertical ? y1 - y0 : x1 - x0;
        const float length = std::fabs(delta), direction = delta < 0.0f ? -1.0f : 1.0f;
        for (float a = 0.0f; a < length; a += 6.0f) {
            // A dash that would pass the line's end is cut there. From 2.6 to 75.3 the length is
            // 72.7, so the dash at 72 runs only from 74.6 to 75.3. With direction -1 the same
            // steps count back from the start.
            const float p = start + direction * a, q = start + direction * std::min(a + 3.0f, length);
            if (vertical)
                Line(x0, p, x0, q, chartdraw::kGrid, 0.8f);
            else
                Line(p, y0, q, y0, chartdraw::kGrid, 0.8f);
        }
    }

    // gradient false: the gradient's area in a colour the chrome never shows, to tell its pixels.
    void Under(int type, int width, int height, bool gradient) {
        const RectF area(1.0f, 1.0f, float(width), float(height));
        if (gradient) {
            ComPtr<ID2D1LinearGradientBrush> brush = MakeGradient(t, CLR(24, 22, 37), CLR(20, 20, 20), area, 2);
            // A failed assertion leaves only this method; Drawn still ends the drawing and returns
            // its pixels.
            ASSERT_TRUE(brush);
            t->FillRectangle(ToD2DRect(area), brush.get());
        } else {
            b->SetColor(ToD2DColor(CLR(255, 0, 255)));
            t->FillRectangle(ToD2DRect(area), b);
        }
        b->SetColor(ToD2DColor(CLR(64, 62, 77)));
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        // A one-pixel stroke centred on half coordinates covers exactly the outermost pixels. It
        // comes after the background, whose area reaches the right and bottom edges and would
        // otherwise cover the frame there.
        t->DrawRectangle(D2D1::RectF(0.5f, 0.5f, float(width) - 0.5f, float(height) - 0.5f), b, 1.0f);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
        if (type != kChartTimePlot) {
            const RectF plot = ChartLayoutOf(0, 0, width, height).plot;
            for (const float x : XTicks(plot)) Line(x, plot.bottom + 2.0f, x, plot.bottom + 6.0f, chartdraw::kAxisText);
            for (const float y : YTicks(plot)) Line(plot.left - 6.0f, y, plot.left - 2.0f, y, chartdraw::kAxisText);
            return;
        }
        // The time plot has its own geometry, with a strip that is filled first and then outlined,
        // so the fill does not cover its edges. Its x ticks are 80 px apart and lie 20 to 24 px
        // below the plot, not 2 to 6 as in the other kinds.
        const TimePlotGeometry g = TimePlotGeometryOf(0, 0, width, height);
        const RectF& s = g.strip;
        b->SetColor(ToD2DColor(CLR(24, 22, 37)));
        t->FillRectangle(ToD2DRect(s), b);
        Line(s.left, s.top, s.right, s.top, chartdraw::kAxisLine);
        Line(s.right, s.top, s.right, s.bottom, chartdraw::kAxisLine);
        Line(s.left, s.bottom, s.right, s.bottom, chartdraw::kAxisLine);
        Line(s.left, s.top, s.left, s.bottom, chartdraw::kAxisLine);
        for (const float x : TicksAlong(g.plot.left, g.plot.right - g.plot.left, 80.0f, 1))
            Line(x, g.plot.bottom + 20.0f, x, g.plot.bottom + 24.0f, chartdraw::kAxisText);
        for (const float y : YTicks(g.plot)) Line(g.plot.left - 6.0f, y, g.plot.left - 2.0f, y, chartdraw::kAxisText);
    }

    // Tick 0 gets no grid line because it lies on an axis. The axes come last so that they stay
    // solid where dashes meet them. Direction matters: the time plot's upright dashes start at the
    // top, the others' at the bottom. In a plot from 60 to 210 the first dash covers 60 to 63 in
    // one case and 207 to 210 in the other.
    void Over(int type, int width, int height) {
        if (type == kChartTimePlot) {
            const RectF plot = TimePlotGeometryOf(0, 0, width, height).plot;
            const std::vector<float> xs = TicksAlong(plot.left, plot.right - plot.left, 80.0f, 1);
            for (size_t i = 1; i < xs.size(); ++i) DashedLine(xs[i], plot.top, xs[i], plot.bottom);
            const std::vector<float> ys = YTicks(plot);
            for (size_t i = 1; i < ys.size(); ++i) DashedLine(plot.left, ys[i], plot.right, ys[i]);
            Axes(plot);
            return;
        }
        const RectF plot = ChartLayoutOf(0, 0, width, height).plot;
        const std::vector<float> xs = XTicks(plot);
        for (size_t i = 1; i < xs.size(); ++i) DashedLine(xs[i], plot.bottom, xs[i], plot.top);
        const std::vector<float> ys = YTicks(plot);
        for (size_t i = 1; i < ys.size(); ++i) DashedLine(plot.left, ys[i], plot.right, ys[i]);
        Axes(plot);
    }

    void Axes(const RectF& plot) {
        Line(plot.left, plot.top, plot.left, plot.bottom, chartdraw::kAxisLine);
        Line(plot.left, plot.bottom, plot.right, plot.bottom, chartdraw::kAxisLine);
    }
};

template <class Draw>
std::vector<BYTE> Drawn(int width, int height, bool opaque, const Draw& draw) {
    WicTarget w(UINT(width), UINT(height), opaque);
    w.t()->BeginDraw();
    // A layer over the data starts fully transparent, like the zeroed buffer in Painted, so that
    // alpha can be compared as well.
    w.t()->Clear(D2D1::ColorF(0, 0, 0, opaque ? 1.0f : 0.0f));
    Reference r{w.t(), w.b()};
    draw(r);
    // Direct2D reports a failed drawing call only here, so without this check a broken reference
    // would look like a painting error.
    EXPECT_HRESULT_SUCCEEDED(w.t()->EndDraw());
    return w.Pixels();
}

// rows may be less than height: the buffer then holds only the top rows, while the painters still
// lay the chart out for the full height. The background goes first because the under-data chrome
// is painted onto it.
std::vector<BYTE> Painted(int width, int height, int rows, bool under, int type) {
    std::vector<BYTE> pixels(size_t(width) * size_t(rows) * 4, 0);
    const PixelRows layer{pixels.data(), width, rows, size_t(width) * 4};
    if (under) {
        chartchrome::PaintBackground(layer, width, height);
        chartchrome::PaintUnderData(ChartViewType(type), layer, width, height, true);
    } else {
        chartchrome::PaintOverData(ChartViewType(type), layer, width, height, true);
    }
    return pixels;
}

// The pixels that differ, more than by tolerance where allowed[pixel] (blue, green, red; alpha too when
// withAlpha), the first few named.
int Differences(const std::vector<BYTE>& expected, const std::vector<BYTE>& got, int width, bool withAlpha,
                const std::vector<bool>& allowed, std::string& named) {
    int count = 0;
    for (size_t i = 0; i < expected.size() / 4 && i < got.size() / 4; ++i) {
        // An empty allowed list means that every pixel must match exactly.
        const int tolerance = !allowed.empty() && allowed[i] ? 1 : 0;
        bool differs = false;
        for (size_t k = 0; k < (withAlpha ? 4u : 3u); ++k)
            differs = differs || std::abs(int(expected[i * 4 + k]) - int(got[i * 4 + k])) > tolerance;
        if (!differs) continue;
        if (++count <= 8) {
            char line[160];
            // The pixel number gives its place: 1003 in a picture 470 wide is (63, 2). The bytes
            // lie as blue, green, red, alpha and are printed from the last to the first, so alpha
            // reads first.
            snprintf(line, sizeof line, "(%d, %d) drawn %02x%02x%02x%02x painted %02x%02x%02x%02x\n",
                     int(i) % width, int(i) / width, expected[i * 4 + 3], expected[i * 4 + 2], expected[i * 4 + 1],
                     expected[i * 4], got[i * 4 + 3], got[i * 4 + 2], got[i * 4 + 1], got[i * 4]);
            named += line;
        }
    }
    return count;
}

TEST(ChartChrome, EveryKindPaintsUnderItsDataWhatDirect2DDrew) {
    for (const int type : kEveryKind)
        for (const auto& size : kSizes) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << size.width << " x " << size.height);
            const int w = size.width, h = size.height;
            const std::vector<BYTE> drawn = Drawn(w, h, true, [&](Reference& r) { r.Under(type, w, h, true); });
            // The same chrome over a marker colour. Where the marker still shows, nothing was
            // drawn over the gradient, and only there is a difference of one level allowed; frame,
            // ticks and strip must match exactly.
            const std::vector<BYTE> marked = Drawn(w, h, true, [&](Reference& r) { r.Under(type, w, h, false); });
            std::vector<bool> gradient(size_t(w) * size_t(h));
            size_t shown = 0;
            for (size_t i = 0; i < gradient.size(); ++i) {
                gradient[i] = marked[i * 4] == 255 && marked[i * 4 + 1] == 0 && marked[i * 4 + 2] == 255;
                shown += gradient[i];
            }
            // Guards the mask itself: if the marker were not recognised, the gradient would be
            // held to exact equality and the failure would mislead.
            ASSERT_GT(shown, gradient.size() / 2);
            const std::vector<BYTE> painted = Painted(w, h, h, true, type);
            std::string named;
            EXPECT_EQ(Differences(drawn, painted, w, false, gradient, named), 0) << named;
            // The part at the client's top left (the controls' layer lays it under them) is that of the whole.
            const int rows = 45;
            const std::vector<BYTE> part = Painted(w, h, rows, true, type);
            // Both buffers start at row 0 and have the same row length, so the 45 rows must equal
            // the first bytes of the whole picture.
            EXPECT_TRUE(std::equal(part.begin(), part.end(), painted.begin()));
        }
}

TEST(ChartChrome, EveryKindPaintsOverItsDataWhatDirect2DDrew) {
    for (const int type : kEveryKind)
        for (const auto& size : kSizes) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << size.width << " x " << size.height);
            const int w = size.width, h = size.height;
            const std::vector<BYTE> drawn = Drawn(w, h, false, [&](Reference& r) { r.Over(type, w, h); });
            std::string named;
            EXPECT_EQ(Differences(drawn, Painted(w, h, h, false, type), w, true, {}, named), 0) << named;
        }
}

// Lines from anywhere between pixels: each dash lights the rows (columns) whose middles it covers, from the line's
// own start whichever way it runs.
TEST(ChartChrome, DashedLinesDashFromTheirStartInEitherDirection) {
    // Worked by pixel middles: down from 3.3 the first dash ends at 6.3 and lights rows 3, 4 and
    // 5; up from 60.6 it ends at 57.6 and lights rows 60, 59 and 58. The last line lies on a whole
    // coordinate, between two rows, and both drawings must choose the same one.
    const struct {
        float x0, y0, x1, y1;
    } lines[] = {
        {10.5f, 3.3f, 10.5f, 60.8f}, {20.4f, 60.6f, 20.4f, 2.2f},   {30.9f, 4.5f, 30.9f, 59.0f},
        {2.6f, 40.5f, 75.3f, 40.5f}, {77.2f, 50.45f, 3.9f, 50.45f}, {1.0f, 45.0f, 70.0f, 45.0f},
    };
    const int w = 80, h = 64;
    for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << "(" << l.x0 << ", " << l.y0 << ") to (" << l.x1 << ", " << l.y1 << ")");
        const std::vector<BYTE> drawn =
            Drawn(w, h, false, [&](Reference& r) { r.DashedLine(l.x0, l.y0, l.x1, l.y1); });
        std::vector<BYTE> painted(size_t(w) * size_t(h) * 4, 0);
        // Colour and opacity must be those that Reference::DashedLine uses, since blended colour
        // and alpha are compared without tolerance.
        chartdraw::DashedLine({painted.data(), w, h, size_t(w) * 4}, l.x0, l.y0, l.x1, l.y1, chartdraw::kGrid, 0.8f);
        std::string named;
        EXPECT_EQ(Differences(drawn, painted, w, true, {}, named), 0) << named;
    }
}

}  // namespace
