// Axis ticks and labels, the histogram outline and the profile points, and the small rules the chart
// windows share.
#include "app/charts/chart_axes.h"
#include "app/charts/chart_panel_slide.h"
#include "app/charts/chart_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the arithmetic behind the charts without opening a window: where ticks fall, which value
// a pixel stands for, how bins and samples become points, and the rules for corrections, commands,
// counters and the sliding panel. The geometry tests share this plot, 305 px wide and 150 px high,
// and their expected numbers are worked out from it, so a change to ChartLayoutOf moves them
// together. y grows downwards, so a larger value has a smaller y. No test leaves state for
// another, so they run in any order.
const RectF kPlot = ChartLayoutOf(0, 0, 400, 250).plot;  // (70, 60, 375, 210)

TEST(ChartAxes, LayoutOfA400By250Chart) {
    EXPECT_EQ(kPlot, RectF(70, 60, 375, 210));
    EXPECT_EQ(ChartLayoutOf(0, 0, 400, 250).chart, RectF(0, 50, 400, 250));
}

// The whole spacings that fit give the number of steps, and the ticks are one more: 305 / 50 gives
// 6 steps and 7 ticks. A length shorter than one spacing still gets a tick at each end, while a
// length of zero or less gets none.
TEST(ChartAxes, TickCountsFollowThePlotSizeAndSmallPlotsKeepTheirEnds) {
    struct Case {
        const char* name;
        float length, spacing;
        size_t ticks;
    };
    const Case cases[] = {
        {"305 px every 50", 305, 50, 7},  // nx = 6
        {"150 px every 35", 150, 35, 5},  // ny = 4
        {"40 px every 50: the two ends", 40, 50, 2},
        {"nothing", 0, 50, 0},
        {"negative", -10, 35, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TicksAlong(0, c.length, c.spacing, 1).size(), c.ticks);
    }
    const std::vector<float> xs = XTicks(kPlot);
    ASSERT_EQ(xs.size(), 7u);
    EXPECT_FLOAT_EQ(xs.front(), 70.0f);
    EXPECT_FLOAT_EQ(xs.back(), 375.0f);
    // y ticks start at the bottom and go up, so the first lies on the x axis. Code that skips tick
    // 0 when it draws the grid relies on this order.
    const std::vector<float> ys = YTicks(kPlot);
    ASSERT_EQ(ys.size(), 5u);
    EXPECT_FLOAT_EQ(ys.front(), 210.0f);
    EXPECT_FLOAT_EQ(ys.back(), 60.0f);
}

TEST(ChartAxes, LabelValuesUnderTheTicks) {
    EXPECT_FLOAT_EQ(XValueAt(kPlot, 70, 20, 80), 20.0f);
    EXPECT_FLOAT_EQ(XValueAt(kPlot, 375, 20, 80), 80.0f);
    // 135 is halfway between the bottom at 210 and the top at 60: (210 - 135) / 150 = 0.5, and
    // half of 0..100 is 50.
    EXPECT_FLOAT_EQ(YValueAt(kPlot, 135, 0, 100), 50.0f);
    EXPECT_EQ(HistogramCountLabel(kPlot, 60, 999), 999);
    EXPECT_EQ(HistogramCountLabel(kPlot, 210, 999), 0);
    // Before a frame every range is 0: every label is 0.
    EXPECT_EQ(HistogramCountLabel(kPlot, 100, 0), 0);
    EXPECT_FLOAT_EQ(XValueAt(kPlot, 200, 0, 0), 0.0f);
    // 160 samples are numbered 0 to 159, so the right edge names the last index and not the count.
    // With no samples the label stays 0 and does not become -1.
    EXPECT_EQ(ProfileIndexLabel(kPlot, 375, 160), 159);
    EXPECT_EQ(ProfileIndexLabel(kPlot, 70, 160), 0);
    EXPECT_EQ(ProfileIndexLabel(kPlot, 200, 0), 0);
    EXPECT_EQ(WaveformColumnLabel(kPlot, 375, 20, 219), 219);
}

TEST(ChartAxes, HistogramOutlineRunsFromTheBottomLeftThroughEachBinToTheBottomRight) {
    const int32_t counts[4] = {0, 10, 5, 0};
    const float edges[5] = {10, 20, 30, 40, 50};
    // The last argument is the room in the arrays. Four bins need five edges, and the first and
    // last edge become the value range, here 10 to 50.
    const HistogramView h = MakeHistogramView(4, counts, edges, 256);
    EXPECT_EQ(h.maxCount, 10);
    EXPECT_FLOAT_EQ(h.min, 10.0f);
    EXPECT_FLOAT_EQ(h.max, 50.0f);
    const std::vector<PointF> p = HistogramOutline(kPlot, h);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p.front(), (PointF{70, 210}));
    // Bin i stands at i / 4 of the width, and point 0 is the bottom left corner, so p[2] is bin 1
    // at 146.25. Bin 2 holds 5 of the largest 10, half the height: 210 - 75 = 135.
    EXPECT_FLOAT_EQ(p[2].x, 70 + 305 * 0.25f);
    EXPECT_FLOAT_EQ(p[2].y, 60.0f);  // the largest bin reaches the top
    EXPECT_FLOAT_EQ(p[3].y, 135.0f);
    EXPECT_EQ(p.back(), (PointF{375, 210}));
}

// Each case would leave a scale without meaning: no count above 0 to divide by, edges that span no
// range, no bins, or no counts array. The outline is then empty, not a line along the bottom.
TEST(ChartAxes, HistogramWithNothingMeaningfulDrawsNoArea) {
    const int32_t zeros[3] = {0, 0, 0};
    const int32_t some[3] = {1, 2, 3};
    const float edges[4] = {1, 2, 3, 4};
    const float flat[4] = {5, 5, 5, 5};
    EXPECT_TRUE(HistogramOutline(kPlot, MakeHistogramView(3, zeros, edges, 256)).empty());
    EXPECT_TRUE(HistogramOutline(kPlot, MakeHistogramView(3, some, flat, 256)).empty());
    EXPECT_TRUE(HistogramOutline(kPlot, MakeHistogramView(0, some, edges, 256)).empty());
    EXPECT_TRUE(HistogramOutline(kPlot, MakeHistogramView(3, nullptr, edges, 256)).empty());
    // A bin count past the arrays is cut to their size.
    EXPECT_EQ(MakeHistogramView(999, some, edges, 3).bins, 3);
}

// Sample i stands at i / count of the width, so the last of four is at 0.75, x = 298.75. The
// heights stretch from the smallest sample, 10 at the bottom, to the largest, 30 at the top.
TEST(ChartAxes, ProfilePointsEndOneStepShortOfTheRightEdge) {
    const float samples[4] = {10, 20, 30, 20};
    const std::vector<PointF> p = ProfilePoints(kPlot, samples, 4);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], (PointF{70, 210}));
    EXPECT_FLOAT_EQ(p[2].y, 60.0f);
    EXPECT_FLOAT_EQ(p[3].x, 70 + 305 * 0.75f);
    EXPECT_TRUE(ProfilePoints(kPlot, samples, 0).empty());
}

// Equal samples have a range of 0, which cannot scale a height; the line goes to the middle, (60 +
// 210) / 2 = 135.
TEST(ChartAxes, EqualProfileSamplesGiveAFlatLineAtMidHeight) {
    const float samples[3] = {25, 25, 25};
    for (const PointF& p : ProfilePoints(kPlot, samples, 3)) EXPECT_FLOAT_EQ(p.y, 135.0f);
}

TEST(ChartRules, UserCorrectionCountsOnlyWhenFlaggedAndDifferent) {
    struct Case {
        const char* name;
        int flag;
        float emissivity, atmosphere, transmission, offset;
        bool expect;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first row changes all four values but leaves the flag off; the later ones change one
    // value each from 0.95, 20, 1 and 0. NaN compares unequal to every number, so it counts as
    // different, where a test for a difference above some limit would miss it.
    const Case cases[] = {
        {"flag off", 0, 0.5f, 30, 0.9f, 1, false},     {"defaults", 1, 0.95f, 20, 1, 0, false},
        {"emissivity", 1, 0.9f, 20, 1, 0, true},       {"atmosphere", 1, 0.95f, 25, 1, 0, true},
        {"transmission", 1, 0.95f, 20, 0.8f, 0, true}, {"offset", 1, 0.95f, 20, 1, -1, true},
        {"NaN differs", 1, nan, 20, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ROISlot slot;
        slot.ownCorrection = c.flag;
        slot.correction.emissivity = c.emissivity;
        slot.correction.atmosphereTemp = c.atmosphere;
        slot.correction.transmission = c.transmission;
        slot.correction.zeroOffset = c.offset;
        EXPECT_EQ(HasUserTempCorrection(slot), c.expect);
    }
}

// The parent reads these messages by number: wParam tells the command, lParam carries the chart
// type for a pop-out and the window handle for a close. ROI indices 0 to 19 pass unchanged, and
// others fall back to 0.
TEST(ChartRules, CommandsAndKinds) {
    EXPECT_EQ(WM_CHART_COMMAND, 1028u);
    EXPECT_EQ(PopOutCommand(kChartTimePlot).wParam, 0u);
    EXPECT_EQ(PopOutCommand(kChartTimePlot).lParam, 2);
    EXPECT_EQ(CloseCommand(HWND(0x1234)).wParam, 1u);
    EXPECT_EQ(CloseCommand(HWND(0x1234)).lParam, 0x1234);
    for (int t : {0, 1, 2, 3}) EXPECT_TRUE(IsValidChartType(t));
    for (int t : {-1, 4}) EXPECT_FALSE(IsValidChartType(t));
    EXPECT_EQ(ValidChartROI(19), 19);
    EXPECT_EQ(ValidChartROI(20), 0);
    EXPECT_EQ(ValidChartROI(-3), 0);
}

TEST(ChartRules, ProfileCountersMoveWithTheShownStatisticAndNeverGoNegative) {
    CameraROISlot slot;
    slot.Reset(3);
    slot.RaiseChart(2);  // the main window opens a pop-out profile
    // The chart switches to statistic 0.
    slot.ReleaseChart(2);
    slot.RaiseChart(0);
    EXPECT_EQ(slot.ChartCounter(2), 0);
    EXPECT_EQ(slot.ChartCounter(0), 1);
    slot.ReleaseChart(0);  // closed
    slot.ReleaseChart(0);  // a second release stays at 0
    slot.ReleaseChart(7);  // out of range: ignored
    for (int k = 0; k < kProfileCharts; ++k) EXPECT_EQ(slot.ChartCounter(k), 0) << k;
}

TEST(ChartPanelSlide, PanelSlidesFromWhereItIsAndControlsFade) {
    const RectF closed = ClosedPanelRect(0, 0, 400, 250);
    const RectF open = OpenPanelRect(0, 0, 400, 250);
    EXPECT_EQ(closed, RectF(1, 1, 399, 1));
    EXPECT_EQ(open, RectF(1, 1, 399, 249));
    // Each step goes v/100 of the remaining way: cumulative, not from a fixed start.
    RectF r = SlidePanelStep(closed, open, 50, 100);
    EXPECT_FLOAT_EQ(r.bottom, 125.0f);
    r = SlidePanelStep(r, open, 50, 100);
    EXPECT_FLOAT_EQ(r.bottom, 187.0f);
    // A full step lands exactly on the open rectangle, with no rounding left over; half steps
    // alone would only come nearer.
    EXPECT_EQ(SlidePanelStep(r, open, 100, 100), open);
    // Opacity is elapsed over duration, 10 / 20 = 0.5, and its complement when closing, 1 - 5 / 20
    // = 0.75. Past the duration it is held at 1 or 0.
    EXPECT_FLOAT_EQ(PanelControlsOpacity(10, 20, true), 0.5f);
    EXPECT_FLOAT_EQ(PanelControlsOpacity(60, 20, true), 1.0f);
    EXPECT_FLOAT_EQ(PanelControlsOpacity(5, 20, false), 0.75f);
    EXPECT_FLOAT_EQ(PanelControlsOpacity(100, 20, false), 0.0f);
}

}  // namespace
