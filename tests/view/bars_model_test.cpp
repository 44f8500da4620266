// The pure rules of the overlays, the minimap and the two bars, as tables.
#include "app/camera/frame_records.h"
#include "app/view/isotherm_bands.h"
#include "app/view/level_span_model.h"
#include "app/view/minimap_model.h"
#include "app/view/minimap_thumbnail.h"
#include "app/view/overlay_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A 300-px bar from y 15 to 315 over the display range 20..40 deg C.
BandScale Scale(float low = 20.0f, float high = 40.0f) {
    BandScale s;
    // y grows downward: the top edge at 15 stands for the high end and level 255, the bottom edge
    // at 315 for the low end and level 0. One pixel is 0.85 of a level or a fifteenth of a degree.
    s.bar = RectF(2.0f, 15.0f, 22.0f, 315.0f);
    s.low = low;
    s.high = high;
    return s;
}

EngineIsothermConfigV2 Levels(uint32_t min, uint32_t max, uint32_t kind = 0) {
    IsothermRecord r;
    // The reset fills the fields not set below, among them trackByColor, which leaves the band
    // measured in levels. Kind 0 has two ends, kind 1 is open upwards and kind 2 open downwards.
    ResetIsotherm(r, 0);
    r.config.levelMin = min;
    r.config.levelMax = max;
    r.config.isoType = kind;
    r.config.enabled = 1;
    return r.config;
}

EngineIsothermConfigV2 Temps(float min, float max, uint32_t kind = 0) {
    EngineIsothermConfigV2 c = Levels(100, 200, kind);
    // Clearing trackByColor makes the rules read tempMin and tempMax; the levels 100 and 200 stay
    // in the record but no longer count.
    c.trackByColor = 0;
    c.tempMin = min;
    c.tempMax = max;
    return c;
}

TEST(IsothermBands, BandRectAndValuesAlongTheBar) {
    RectF r;
    ASSERT_TRUE(BandRect(Levels(100, 200), Scale(), r));
    // Level 200 lies 55 of 255 below the top: 15 + 300 * 55 / 255 = 79.71. Level 100 gives 15 +
    // 300 * 155 / 255 = 197.35.
    EXPECT_NEAR(r.top, 79.71f, 0.01f);
    EXPECT_NEAR(r.bottom, 197.35f, 0.01f);
    EXPECT_FLOAT_EQ(r.left, 2.0f);
    // The band ends one pixel short of the bar's right edge at 22.
    EXPECT_FLOAT_EQ(r.right, 21.0f);
    ASSERT_TRUE(BandRect(Temps(25.0f, 35.0f), Scale(), r));
    // 35 degrees is a quarter of the range below the top, 15 + 75 = 90; 25 degrees is three
    // quarters, 15 + 225 = 240.
    EXPECT_FLOAT_EQ(r.top, 90.0f);
    EXPECT_FLOAT_EQ(r.bottom, 240.0f);
    ASSERT_TRUE(BandRect(Temps(0.0f, 99.0f), Scale(), r)) << "ends outside the range are clamped to the bar";
    EXPECT_FLOAT_EQ(r.top, 15.0f);
    EXPECT_FLOAT_EQ(r.bottom, 315.0f);

    // Halfway up the bar is 127.5, and the fraction is cut off, not rounded.
    EXPECT_EQ(Scale().LevelAt(165.0f), 127);
    EXPECT_FLOAT_EQ(Scale().TemperatureAt(165.0f), 30.0f);
    EXPECT_EQ(Scale().LevelAt(-50.0f), 255) << "above the bar counts as its top";
    EXPECT_EQ(Scale().LevelAt(900.0f), 0);

    // No height or an empty range: no geometry at all rather than a division by zero.
    BandScale flat = Scale(30.0f, 30.0f);
    EXPECT_FALSE(BandRect(Temps(25.0f, 35.0f), flat, r));
    BandScale tiny = Scale();
    tiny.bar.bottom = tiny.bar.top;
    EXPECT_FALSE(BandRect(Levels(100, 200), tiny, r));
}

TEST(IsothermBands, NormalizeKeepsMinBelowMax) {
    struct Case {
        const char* name;
        EngineIsothermConfigV2 in;
        float min, max;
    };
    // When the ends meet or cross, max becomes min + 1, so 200 and 100 give 200 and 201. At the
    // top there is no room for that and min steps down instead: 255 and 255 give 254 and 255.
    // Temperatures of 15 and 15 under a range that starts at 20 give 15 and 21: min stays and max
    // goes one degree above the range's low end.
    const Case cases[] = {
        {"levels equal", Levels(150, 150), 150, 151},
        {"levels at the top", Levels(255, 255), 254, 255},
        {"open upwards at the top", Levels(255, 255, 1), 254, 255},
        {"open downwards at the bottom", Levels(0, 0, 2), 0, 1},
        {"levels reversed", Levels(200, 100), 200, 201},
        {"levels apart stay", Levels(10, 90), 10, 90},
        {"temperatures equal", Temps(30, 30), 30, 31},
        {"temperatures below the range", Temps(15, 15), 15, 21},
        {"temperatures at the top", Temps(40, 40), 39, 40},
        {"open upwards temperatures", Temps(40, 40, 1), 39, 40},
        {"open downwards temperatures", Temps(20, 20, 2), 20, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineIsothermConfigV2 iso = c.in;
        NormalizeIsotherm(iso, Scale());
        // The table holds both kinds of ends as floats; the levels in it are small whole numbers,
        // so the cast back is exact.
        if (iso.trackByColor) {
            EXPECT_EQ(iso.levelMin, uint32_t(c.min));
            EXPECT_EQ(iso.levelMax, uint32_t(c.max));
        } else {
            EXPECT_FLOAT_EQ(iso.tempMin, c.min);
            EXPECT_FLOAT_EQ(iso.tempMax, c.max);
        }
    }
}

TEST(IsothermBands, HoverPrefersTheHigherIsothermAndSkipsMissingHandles) {
    IsothermRecord isos[kIsothermCount];
    for (int i = 0; i < kIsothermCount; ++i) ResetIsotherm(isos[i], uint32_t(i));
    isos[0].config = Levels(100, 200);   // y 79.7 .. 197.4
    isos[2].config = Levels(150, 220);   // y 56.3 .. 138.5
    isos[3].config = Levels(0, 255, 1);  // the whole bar, open upwards: no top handle
    isos[3].config.enabled = 0;          // disabled: never hovered
    struct Case {
        const char* name;
        PointF p;
        int body, top, bottom;
    };
    // The numbers name the isotherm hit, with -1 for none, and at most one of the three is set. A
    // handle lies inside its band and beats the body there: y 135 is 3.5 px above the lower end of
    // isotherm 2 and counts as its handle. At y 100 isotherms 0 and 2 overlap and the higher index
    // wins. x 22 misses because bands stop at 21.
    const Case cases[] = {
        {"overlap goes to isotherm 2", {10, 100}, 2, -1, -1}, {"top handle of 2", {10, 58}, -1, 2, -1},
        {"bottom handle of 2", {10, 135}, -1, -1, 2},         {"only isotherm 0", {10, 180}, 0, -1, -1},
        {"bottom handle of 0", {10, 195}, -1, -1, 0},         {"right of the band", {22, 100}, -1, -1, -1},
        {"outside every band", {10, 300}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BandHover h = HoverBands(isos, Scale(), c.p);
        EXPECT_EQ(h.body, c.body);
        EXPECT_EQ(h.top, c.top);
        EXPECT_EQ(h.bottom, c.bottom);
    }
    isos[3].config.enabled = 1;
    // With the others off, only isotherm 3 can answer. It covers y 15 to 315, so both points below
    // lie within 3 px of an end, where a handle would be if the kind has one.
    isos[0].config.enabled = isos[2].config.enabled = 0;
    EXPECT_EQ(HoverBands(isos, Scale(), {10, 17}).body, 3) << "kind 1 has no top handle";
    EXPECT_EQ(HoverBands(isos, Scale(), {10, 312}).bottom, 3);
    // Levels sets enabled again, so replacing the whole config keeps the isotherm in play.
    isos[3].config = Levels(0, 120, 2);
    EXPECT_EQ(HoverBands(isos, Scale(), {10, 312}).body, 3) << "kind 2 has no bottom handle";
}

TEST(IsothermBands, EdgesSwapWhenDraggedAcrossAndBandsMoveWhole) {
    BandScale s = Scale();
    EngineIsothermConfigV2 iso = Levels(100, 200);
    // MoveEdge returns the edge the pointer holds afterwards, and a drag has to pass that edge to
    // its next call. Here nothing is crossed: y 165 is level 127, still above the lower end at
    // 100.
    EXPECT_EQ(MoveEdge(iso, BandEdge::Top, 165.0f, s), BandEdge::Top);
    EXPECT_EQ(iso.levelMax, 127u);
    // The top dragged below the bottom end: the ends swap and the bottom edge carries on.
    EXPECT_EQ(MoveEdge(iso, BandEdge::Top, 255.0f, s), BandEdge::Bottom);
    EXPECT_EQ(iso.levelMin, 51u);
    EXPECT_EQ(iso.levelMax, 100u);
    // The same crossing the other way: the bottom edge goes to level 255, past the max of 100, so
    // 100 becomes min and the pointer holds the top again.
    EXPECT_EQ(MoveEdge(iso, BandEdge::Bottom, 15.0f, s), BandEdge::Top);
    EXPECT_EQ(iso.levelMin, 100u);
    EXPECT_EQ(iso.levelMax, 255u);

    EngineIsothermConfigV2 t = Temps(25.0f, 35.0f);
    // The band spans 10 degrees, half the bar. Held at the top it covers 30..40; the second move
    // starts from there and ends at 20..30.
    MoveBand(t, 0.0f, s);  // pushed above the bar: stops at its top with the height kept
    EXPECT_FLOAT_EQ(t.tempMax, 40.0f);
    EXPECT_FLOAT_EQ(t.tempMin, 30.0f);
    MoveBand(t, 400.0f, s);
    EXPECT_FLOAT_EQ(t.tempMax, 30.0f);
    EXPECT_FLOAT_EQ(t.tempMin, 20.0f);

    for (uint32_t kind : {1u, 2u}) {
        // A fresh band for each kind, so that one kind's result cannot hide the other's.
        EngineIsothermConfigV2 open = Levels(100, 200, kind);
        MoveBand(open, 20.0f, s);
        EXPECT_EQ(open.levelMin, 100u) << "open bands do not move, kind " << kind;
        EXPECT_EQ(open.levelMax, 200u);
    }
}

TEST(IsothermBands, DrawingTakesTheFirstFreeIsothermOrRefuses) {
    IsothermRecord isos[kIsothermCount];
    for (int i = 0; i < kIsothermCount; ++i) ResetIsotherm(isos[i], uint32_t(i));
    isos[0].config.enabled = 1;
    isos[1].config.enabled = 1;
    BandDrawing d;
    // Isotherms 0 and 1 are taken, so index 2 is the first free one. The open end is pinned at
    // once: kind 1 gets levelMax 255, and kind 2 further down gets levelMin 0.
    ASSERT_TRUE(d.Begin(1, isos));
    EXPECT_EQ(d.working.index, 2u);
    EXPECT_EQ(d.working.config.color, 0xFF0000u);
    EXPECT_EQ(d.working.config.isoType, 1u);
    EXPECT_EQ(d.working.config.levelMax, 255u);
    // The working isotherm stays disabled until Press, so beginning a drawing does not yet enable
    // a band.
    EXPECT_EQ(d.working.config.enabled, 0u);
    ASSERT_TRUE(d.Begin(2, isos));
    EXPECT_EQ(d.working.config.levelMin, 0u);

    isos[2].config.enabled = isos[3].config.enabled = 1;
    // A refusal also leaves editing at 0, even though the Begin just before it succeeded.
    EXPECT_FALSE(d.Begin(0, isos)) << "no free isotherm: nothing may be drawn over isotherm 0";
    EXPECT_EQ(d.editing, 0);

    // A kind-0 band drawn upward spans from the press to the release.
    isos[3].config.enabled = 0;
    ASSERT_TRUE(d.Begin(0, isos));
    EXPECT_EQ(d.working.config.color, 0x00FFFFu);
    // The press fixes one end at level 127. Follow measures from that end each time, not from its
    // last place: y 100 is level 182 and gives 127..182, then y 200 is level 97 and gives 97..127,
    // not 97..182.
    d.Press(165.0f, Scale());
    EXPECT_EQ(d.working.config.enabled, 1u);
    d.Follow(100.0f, Scale());
    EXPECT_EQ(d.working.config.levelMin, 127u);
    EXPECT_EQ(d.working.config.levelMax, 182u);
    d.Follow(200.0f, Scale());
    EXPECT_EQ(d.working.config.levelMin, 97u);
    EXPECT_EQ(d.working.config.levelMax, 127u);
    d.Cancel();
    EXPECT_EQ(d.editing, 0);
    // Index 0 is also the number of a real isotherm, so it is editing and enabled at 0 that show
    // nothing is being drawn.
    EXPECT_EQ(d.working.index, 0u);
    EXPECT_EQ(d.working.config.enabled, 0u);
}

SpanLayout Span() { return LayoutSpan(RectF(0.0f, 0.0f, 820.0f, 160.0f)); }  // inner 10..810 (800 px)

SpanState State() {
    SpanState s;
    // On the 800 px axis this window makes a degree 8 px wide, which the positions in the tests
    // below rely on.
    s.windowLow = 0.0f;
    s.windowHigh = 100.0f;
    s.rangeLow = 20.0f;
    s.rangeHigh = 60.0f;
    s.limitLow = -20.0f;
    s.limitHigh = 120.0f;
    return s;
}

TEST(LevelSpan, LayoutAxisAndRangeRects) {
    const SpanLayout l = Span();
    // The plot takes the upper 120 of the 160 px. The inner rect is inset by 10 px on each side,
    // and the two value boxes, 85 by 30 px, sit 5 px in from the outer corners.
    EXPECT_EQ(l.outer, RectF(0.0f, 0.0f, 820.0f, 120.0f));
    EXPECT_EQ(l.inner, RectF(10.0f, 10.0f, 810.0f, 110.0f));
    EXPECT_EQ(l.lowBox, RectF(5.0f, 5.0f, 90.0f, 35.0f));
    EXPECT_EQ(l.highBox, RectF(730.0f, 5.0f, 815.0f, 35.0f));
    const SpanState s = State();
    // 10 + 800 * 25 / 100 = 210; AxisT is the inverse and leads back to 25.
    EXPECT_FLOAT_EQ(AxisX(l.inner, s, 25.0f), 210.0f);
    EXPECT_FLOAT_EQ(AxisT(l.inner, s, 210.0f), 25.0f);
    const SpanRects r = RangeRects(l, s);
    // The range of 20..60 lands on x 170 and 490. Each handle is 12 px wide and centred on its
    // end, so half of it reaches outside the range.
    EXPECT_EQ(r.range, RectF(170.0f, 6.0f, 490.0f, 116.0f));
    EXPECT_EQ(r.lowHandle, RectF(164.0f, 6.0f, 176.0f, 116.0f));
    EXPECT_EQ(r.highHandle, RectF(484.0f, 6.0f, 496.0f, 116.0f));

    SpanState empty;  // before any source: the window would divide by zero
    EXPECT_FALSE(AxisUsable(l.inner, empty));
    // With no usable window, each temperature would need a division by zero; the axis answers with
    // its left edge instead.
    EXPECT_FLOAT_EQ(AxisX(l.inner, empty, 50.0f), 10.0f);
    empty.rangeLow = 20.0f;
    empty.rangeHigh = 30.0f;
    // The repaired window leaves 5 degrees free on both sides of the range 20..30.
    RepairWindow(empty);
    EXPECT_FLOAT_EQ(empty.windowLow, 15.0f);
    EXPECT_FLOAT_EQ(empty.windowHigh, 35.0f);
}

TEST(LevelSpan, StepGrowsWithTheDistance) {
    // The sign is ignored, and the step is level up to 10 px and from 100 px on. Between them the
    // values follow 0.0021 a pixel: at 50 px, 0.0099 + 40 * 0.0021 = 0.0939.
    const float cases[][2] = {{0.0f, 0.0099f},   {10.0f, 0.0099f},  {50.0f, 0.0939f},
                              {-50.0f, 0.0939f}, {100.0f, 0.1989f}, {400.0f, 0.1989f}};
    for (const auto& c : cases) EXPECT_NEAR(SpanStep(c[0]), c[1], 1e-5f) << c[0];
}

TEST(LevelSpan, DragRules) {
    const RectF inner = Span().inner;
    struct Case {
        const char* name;
        int what;  // 0 low handle, 1 high handle, 2 band
        float x, pressX;
        // The values stand in the order window low and high, range low and high, limit low and
        // high.
        SpanState expect;
    };
    // x(t) = 10 + 8 t on a window of 0..100.
    const Case cases[] = {
        {"low handle follows", 0, 90.0f, 170.0f, {0, 100, 10, 60, -20, 120}},
        {"low handle past the high one", 0, 700.0f, 170.0f, {0, 100, 59, 60, -20, 120}},
        {"low handle left of the axis scrolls it", 0, 0.0f, 60.0f, {-0.1149f, 100, -0.1149f, 60, -20, 120}},
        {"high handle past the low one", 1, 20.0f, 490.0f, {0, 100, 20, 21, -20, 120}},
        {"high handle right of the axis", 1, 900.0f, 800.0f, {0, 100.1989f, 20, 100.1989f, -20, 120}},
        {"band moves whole", 2, 250.0f, 0, {0, 100, 30, 70, -20, 120}},
        {"band left of the axis scrolls both", 2, -100.0f, 0, {-0.1989f, 99.8011f, -0.1989f, 39.8011f, -20, 120}},
        {"band right of the axis", 2, 700.0f, 0, {0.1989f, 100.1989f, 60.1989f, 100.1989f, -20, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh state, since the drags change it in place. pressX matters
        // to the handles only; the band cases leave it 0.
        SpanState s = State();
        if (c.what == 0) DragLowHandle(s, inner, c.x, c.pressX);
        if (c.what == 1) DragHighHandle(s, inner, c.x, c.pressX);
        if (c.what == 2) DragBand(s, inner, c.x);
        EXPECT_NEAR(s.windowLow, c.expect.windowLow, 1e-4f);
        EXPECT_NEAR(s.windowHigh, c.expect.windowHigh, 1e-4f);
        EXPECT_NEAR(s.rangeLow, c.expect.rangeLow, 1e-4f);
        EXPECT_NEAR(s.rangeHigh, c.expect.rangeHigh, 1e-4f);
    }
    // Never beyond the camera's lowest temperature, however long the band is pushed.
    SpanState s = State();
    // One full step of 0.1989 would already pass this limit, so the very first drag has to be cut
    // short. The other 49 show that nothing creeps on, and that the band is stopped whole and not
    // squeezed against the limit.
    s.limitLow = -0.05f;
    for (int i = 0; i < 50; ++i) DragBand(s, inner, -300.0f);
    EXPECT_FLOAT_EQ(s.windowLow, -0.05f);
    EXPECT_FLOAT_EQ(s.rangeLow, -0.05f);
    EXPECT_NEAR(s.rangeHigh - s.rangeLow, 40.0f, 1e-4f);
}

TEST(LevelSpan, HoverGivesHandlesPriority) {
    const SpanRects r = RangeRects(Span(), State());
    struct Case {
        PointF p;
        int range, low, high;
    };
    // x 488 is inside both the range, 170..490, and the high handle, 484..496, and only the handle
    // is reported. x 600 hits nothing, so the range flag set beforehand must be cleared.
    const Case cases[] = {{{300, 50}, 1, 0, 0}, {{168, 50}, 0, 1, 0}, {{488, 50}, 0, 0, 1}, {{600, 50}, 0, 0, 0}};
    for (const Case& c : cases) {
        SpanHover h;
        h.range = 1;  // coming from the band body
        UpdateSpanHover(h, r, c.p);
        EXPECT_EQ(h.range, c.range) << c.p.x;
        EXPECT_EQ(h.low, c.low) << c.p.x;
        EXPECT_EQ(h.high, c.high) << c.p.x;
    }
}

TEST(LevelSpan, TypedValues) {
    struct Case {
        const wchar_t* text;
        int format;
        float expect;
    };
    // Format 1 is Fahrenheit: (150 - 32) / 1.8 = 65.5556. Values beyond the limits are clamped to
    // -20 or 120; text that is no number, and format 2, give 0.
    const Case cases[] = {{L"150", 1, 65.5556f}, {L"25.5", 0, 25.5f}, {L"-40", 0, -20.0f},
                          {L"500", 0, 120.0f},   {L"abc", 0, 0.0f},   {L"77", 2, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(TypedTemperature(c.text, c.format, -20.0f, 120.0f), c.expect, 1e-3f) << c.format << " " << c.text;

    SpanState s = State();
    // 70 is above the high end of 60, so the low end stops a degree under it, at 59. The window
    // end then follows to 5 degrees below.
    ApplyTypedLow(s, 70.0f);
    EXPECT_FLOAT_EQ(s.rangeLow, 59.0f);
    EXPECT_FLOAT_EQ(s.windowLow, 54.0f);
    // This works on the state left above: 10 is under the low end of 59, so the high end stops at
    // 60 and the window ends at 65.
    ApplyTypedHigh(s, 10.0f);
    EXPECT_FLOAT_EQ(s.rangeHigh, 60.0f);
    EXPECT_FLOAT_EQ(s.windowHigh, 65.0f);

    // The result reads as a set of bits: no slider, the first one, then both.
    EXPECT_EQ(SlidersForMappingMode(0), 0);
    EXPECT_EQ(SlidersForMappingMode(1), 1);
    EXPECT_EQ(SlidersForMappingMode(2), 3);
}

TEST(Overlays, LogoPlacementAndFade) {
    // The logo is centred and keeps its proportions. 1000 by 500 shrinks to 700 by 350, leaving 50
    // px at the left and right; a logo that already fits, as in the next line, is not enlarged.
    EXPECT_EQ(LogoRect(RectF(0, 0, 800, 600), 1000, 500), RectF(50.0f, 125.0f, 750.0f, 475.0f));
    EXPECT_EQ(LogoRect(RectF(0, 0, 800, 600), 200, 100), RectF(300.0f, 250.0f, 500.0f, 350.0f));
    // At 700 px wide it would be 350 px high, more than the 300 there are, so the height decides:
    // 600 by 300, without a margin above or below.
    EXPECT_EQ(LogoRect(RectF(0, 0, 800, 300), 1000, 500), RectF(100.0f, 0.0f, 700.0f, 300.0f))
        << "tall: fits the height";
    // The input counts in hundredths, and the result is held within 0..1.
    EXPECT_FLOAT_EQ(LogoOpacity(50.0f), 0.5f);
    EXPECT_FLOAT_EQ(LogoOpacity(300.0f), 1.0f);
    EXPECT_FLOAT_EQ(LogoOpacity(-1.0f), 0.0f);
}

TEST(Overlays, BlinkCycle) {
    struct Step {
        DWORD t;
        int entries;
        int shown;
    };
    // A phase ends when more than 500 ms have passed since it began: 500 is still blank, 501 shows
    // entry 0. The next phase is counted from 501, so it ends at 1002. The last line shows that
    // losing all entries blanks the display at once, in mid-phase.
    const std::vector<Step> one = {{0, 1, -1},    {500, 1, -1},  {501, 1, 0},  {1001, 1, 0},
                                   {1002, 1, -1}, {1502, 1, -1}, {1503, 1, 0}, {1600, 0, -1}};
    // With two entries the cycle is blank, entry 0, entry 1 and blank again, one phase each.
    const std::vector<Step> two = {{501, 2, 0},   {1001, 2, 0}, {1002, 2, 1}, {1503, 2, -1},
                                   {2003, 2, -1}, {2004, 2, 0}, {2505, 2, 1}};
    for (const auto* steps : {&one, &two}) {
        BlinkCycle b;
        b.Reset(0);
        // One BlinkCycle runs through the whole list, so the times must rise and each result
        // depends on the calls before it.
        for (const Step& s : *steps) EXPECT_EQ(b.Advance(s.entries, s.t), s.shown) << "t " << s.t;
    }
}

TEST(Overlays, MarkerRefreshAndSearch) {
    DWORD last = 1000;
    EXPECT_TRUE(MarkerRefreshDue(0, 1001, last, 0, 1, 1));
    // Exactly 200 ms have passed, and the refresh is due only after more than the interval.
    EXPECT_FALSE(MarkerRefreshDue(200, 1200, last, 0, 1, 1));
    EXPECT_TRUE(MarkerRefreshDue(200, 1100, last, 1, 1, 1)) << "while panning";
    EXPECT_TRUE(MarkerRefreshDue(200, 1100, last, 0, 3, 2)) << "level changed";
    // An interval of 0, panning and a changed level all force a refresh without touching the
    // stored time. Only a refresh that falls due by the clock stores it, as the next call does
    // with 1201.
    EXPECT_EQ(last, 1000u);
    EXPECT_TRUE(MarkerRefreshDue(200, 1201, last, 0, 1, 1));
    EXPECT_EQ(last, 1201u);
    DWORD readout = 5;
    EXPECT_TRUE(ReadoutRefreshDue(0, 5, readout)) << "an interval of 0 refreshes every paint";

    // 4 x 3, all below zero, with ties: the first pixel in reading order wins.
    const float t[] = {-5, -9, -3, -9,  //
                       -1, -1, -9, -2,  //
                       -7, -1, -4, -6};
    // As all values are negative, a maximum that started from 0 would never be replaced. -9 first
    // occurs at column 1 of row 0, and -1 at column 0 of row 1.
    PixelExtremes e = FindVisibleExtremes(t, 4, VisiblePixels(RectF(0.0f, 0.0f, 4.0f, 3.0f), 4, 3));
    EXPECT_FLOAT_EQ(e.min, -9.0f);
    EXPECT_EQ(e.minX, 1);
    EXPECT_EQ(e.minY, 0);
    EXPECT_FLOAT_EQ(e.max, -1.0f);
    EXPECT_EQ(e.maxX, 0);
    EXPECT_EQ(e.maxY, 1);
    // The start is rounded down and the end up, so partly visible pixels count, and the end is
    // exclusive: columns 1 to 3, rows 1 and 2. The positions found below still count from the
    // corner of the whole frame, not of this part.
    const PixelSpan part = VisiblePixels(RectF(1.5f, 1.2f, 3.2f, 2.9f), 4, 3);
    EXPECT_EQ(part.x0, 1);
    EXPECT_EQ(part.x1, 4);
    EXPECT_EQ(part.y0, 1);
    EXPECT_EQ(part.y1, 3);
    e = FindVisibleExtremes(t, 4, part);
    EXPECT_EQ(e.minX, 2);
    EXPECT_EQ(e.maxX, 1);
    EXPECT_EQ(e.maxY, 1);
}

TEST(Overlays, PlacesOfMarkersReadoutAndModeBox) {
    ViewGeometry g;
    g.imageWidth = 640;
    g.imageHeight = 480;
    // The scales are stored in the geometry, so this has to run again after each change of zoomed
    // or zoomRect before a place is asked for.
    RecalcScales(g, 1280.0f, 960.0f);
    const RectF client(0.0f, 0.0f, 1280.0f, 960.0f);
    // Unzoomed, at 2 px per pixel, the marker sits on the pixel's corner. Zoomed, it sits on the
    // centre: pixel 101 is one from the left edge at 100, so 20 + 10 = 30.
    EXPECT_EQ(MarkerPoint(g, 10, 20, client), (PointF{20.0f, 40.0f}));
    g.zoomed = 1;
    g.zoomRect = RectF(100.0f, 100.0f, 164.0f, 148.0f);  // 20 px per pixel
    RecalcScales(g, 1280.0f, 960.0f);
    EXPECT_EQ(MarkerPoint(g, 101, 102, client), (PointF{30.0f, 50.0f}));
    EXPECT_EQ(MarkerPoint(g, 400, 102, client), (PointF{1280.0f, 50.0f})) << "kept in the client";

    int x = 0, y = 0;
    // 1279.9 / 20 is just under 64, so the column is 100 + 63 = 163; the row is found the same
    // way, 100 + 47 = 147.
    CursorPixel(g, {1279.9f, 959.9f}, x, y);
    EXPECT_EQ(x, 163);
    EXPECT_EQ(y, 147);
    g.zoomRect = RectF(0.0f, 0.0f, 640.0f, 480.0f);
    g.zoomed = 0;
    RecalcScales(g, 1280.0f, 960.0f);
    // At the client's far edge the division gives 640 and 480, one past the last pixel, so the
    // result is held back by one.
    CursorPixel(g, {1280.0f, 960.0f}, x, y);
    EXPECT_EQ(x, 639) << "the last column, never W";
    EXPECT_EQ(y, 479);

    // The box is 100 by 50 px with its top 20 px below the pointer. Near an edge it is pushed back
    // inside at full size, even if it then covers the pointer.
    EXPECT_EQ(CursorBox({10.0f, 10.0f}, RectF(0, 0, 800, 600)), RectF(0.0f, 30.0f, 100.0f, 80.0f));
    EXPECT_EQ(CursorBox({790.5f, 590.0f}, RectF(0, 0, 800, 600)), RectF(700.0f, 550.0f, 800.0f, 600.0f));
    // The box is larger than the 120 by 24 given, by 10 px across and 30 px down, and stays 10 px
    // from the top right corner.
    EXPECT_EQ(ModeBox(RectF(0, 0, 800, 600), 120.0f, 24.0f), RectF(660.0f, 10.0f, 790.0f, 64.0f));
    // The box is 60 px wide where there is room. In a 40 px cell it narrows to 36 px, which leaves
    // 2 px at either side.
    EXPECT_EQ(GridValueBox(RectF(0, 0, 100, 100)), RectF(20.0f, 70.0f, 80.0f, 90.0f));
    EXPECT_EQ(GridValueBox(RectF(0, 0, 40, 100)), RectF(2.0f, 70.0f, 38.0f, 90.0f));
}

TEST(Minimap, OutlinePressAndDrag) {
    // An edge at exactly 0 moves in to 1. The next line shows that a small fraction is left alone:
    // 0.5 * 0.5 stays 0.25.
    EXPECT_EQ(MinimapOutline(RectF(0.0f, 0.0f, 320.0f, 240.0f), 0.5f, 0.5f), RectF(1.0f, 1.0f, 160.0f, 120.0f));
    EXPECT_EQ(MinimapOutline(RectF(10.0f, 0.5f, 330.0f, 240.5f), 0.5f, 0.5f), RectF(5.0f, 0.25f, 165.0f, 120.25f));
    // The left edge scales to 50.35, and a press at 50 still hits it.
    EXPECT_TRUE(MinimapPressHits(RectF(100.7f, 100.0f, 300.0f, 250.0f), 0.5f, 0.5f, {50.0f, 50.0f})) << "edge included";
    EXPECT_FALSE(MinimapPressHits(RectF(100.0f, 100.0f, 300.0f, 250.0f), 0.5f, 0.5f, {49.0f, 80.0f}));

    const RectF r(100.0f, 100.0f, 300.0f, 250.0f);
    struct Case {
        const char* name;
        PointF to;
        RectF expect;
    };
    // Grab at the outline's top-left corner, minimap scale 0.5: the point lands the new top-left.
    const Case cases[] = {
        {"inside", {60.0f, 70.0f}, RectF(120.0f, 140.0f, 320.0f, 290.0f)},
        {"past the left", {-10.0f, 50.0f}, RectF(0.0f, 100.0f, 200.0f, 250.0f)},
        {"past the right", {250.0f, 50.0f}, RectF(440.0f, 100.0f, 640.0f, 250.0f)},
        {"past the bottom", {50.0f, 250.0f}, RectF(100.0f, 330.0f, 300.0f, 480.0f)},
        {"past the top", {50.0f, -30.0f}, RectF(100.0f, 0.0f, 300.0f, 150.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MinimapDrag(r, 0.5f, 0.5f, c.to, {0.0f, 0.0f}, 640, 480), c.expect);
    }
}

// Every byte as the arithmetic of one byte at a time gives it (weights of float, each product added in turn, rounded
// half up), on a picture of every byte value, for sizes that fall between pixels in both directions.
TEST(Minimap, ThumbnailBytesComeOutAsOneByteAtATime) {
    const int width = 97, height = 61;
    std::vector<uint32_t> frame(size_t(width) * height);
    // A fixed seed gives the same picture in each run.
    uint32_t state = 12345u;
    for (uint32_t& pixel : frame) pixel = state = state * 1664525u + 1013904223u;
    // Maps the centre of target pixel i into the source. For 97 to 31 the step is 3.129, so pixel
    // 0 lies at 1.0645: pixels 1 and 2, with weight 0.0645 on the second. Clamping before the cast
    // keeps the position from going negative, and at the last source pixel both neighbours are the
    // same one.
    auto tap = [](int source, int size, int i, int& first, int& second, float& weight) {
        const float step = float(source) / float(size);
        const float at = std::clamp((float(i) + 0.5f) * step - 0.5f, 0.0f, float(source - 1));
        first = std::min(int(at), source - 1);
        second = std::min(first + 1, source - 1);
        weight = at - float(first);
    };
    // Two sizes shrink the picture and the third enlarges it, where the clamping at the borders
    // comes into play.
    for (const auto [thumbWidth, thumbHeight] : {std::pair{31, 19}, std::pair{13, 7}, std::pair{150, 90}}) {
        SCOPED_TRACE(thumbWidth);
        std::vector<uint32_t> out(size_t(thumbWidth) * thumbHeight);
        DownscaleBilinear(frame.data(), width, height, out.data(), thumbWidth, thumbHeight);
        int wrong = 0;
        for (int y = 0; y < thumbHeight; ++y)
            for (int x = 0; x < thumbWidth; ++x) {
                int r0, r1, c0, c1;
                float rw, cw;
                tap(height, thumbHeight, y, r0, r1, rw);
                tap(width, thumbWidth, x, c0, c1, cw);
                const uint32_t p00 = frame[size_t(r0) * width + c0], p01 = frame[size_t(r0) * width + c1];
                const uint32_t p10 = frame[size_t(r1) * width + c0], p11 = frame[size_t(r1) * width + c1];
                uint32_t expect = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    // Columns are blended first, then rows. Float rounding depends on that order,
                    // and the comparison below allows no tolerance.
                    const float upper = float((p00 >> shift) & 0xFF) * (1.0f - cw) + float((p01 >> shift) & 0xFF) * cw;
                    const float lower = float((p10 >> shift) & 0xFF) * (1.0f - cw) + float((p11 >> shift) & 0xFF) * cw;
                    // Adding 0.5 before the cast, which cuts off, rounds half up. A full byte
                    // gives 255.5 and is cut to 255, so nothing spills into the next byte.
                    expect |= uint32_t(upper * (1.0f - rw) + lower * rw + 0.5f) << shift;
                }
                // Counting keeps a failure to one message; the largest size alone has 13500
                // pixels.
                wrong += out[size_t(y) * thumbWidth + x] != expect;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Each thumbnail pixel is the frame sampled at its centre, between the two nearest pixels; only the blue byte
// varies, so that a wrong channel shift shows too.
TEST(Minimap, ThumbnailSamplesTheFrameAtPixelCentres) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<uint32_t> frame;
        int thumbWidth, thumbHeight;
        std::vector<uint32_t> expect;
    };
    // The top byte is full in every pixel, so blending must leave it full.
    const uint32_t a = 0xFF000000u;
    // Halving puts pixel 0 at 0.5 * 2 - 0.5 = 0.5, the mean of 0 and 100. One pixel out of four
    // lies at 1.5 and mixes only 100 and 200, so the outer two do not count. Enlarging puts the
    // first pixel at -0.25, held at 0, and the second at 0.25, giving 50. In the last case 0x00
    // and 0xFF average 127.5, rounded up to 0x80.
    const Case cases[] = {
        {"halved: the mean of two", 4, 1, {a | 0, a | 100, a | 200, a | 250}, 2, 1, {a | 50, a | 225}},
        {"quartered: the mean of the middle two", 4, 1, {a | 0, a | 100, a | 200, a | 250}, 1, 1, {a | 150}},
        {"2x2 to one: the mean of four", 2, 2, {a | 0, a | 40, a | 80, a | 120}, 1, 1, {a | 60}},
        {"same size: a copy", 3, 1, {0x11223344u, 0x55667788u, 0x99AABBCCu}, 3, 1,
         {0x11223344u, 0x55667788u, 0x99AABBCCu}},
        {"enlarged: the edges held", 2, 1, {a | 0, a | 200}, 4, 1, {a | 0, a | 50, a | 150, a | 200}},
        {"every channel", 2, 1, {0x00102030u, 0xFF3050F0u}, 1, 1, {0x80203890u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler differs from every expected pixel, so one that was never written shows up.
        std::vector<uint32_t> out(size_t(c.thumbWidth) * size_t(c.thumbHeight), 0xDEADBEEFu);
        DownscaleBilinear(c.frame.data(), c.width, c.height, out.data(), c.thumbWidth, c.thumbHeight);
        EXPECT_EQ(out, c.expect);
    }
    uint32_t untouched = 7;
    // A null frame and a target width of 0 must both return before anything is written.
    DownscaleBilinear(nullptr, 4, 4, &untouched, 1, 1);
    DownscaleBilinear(cases[0].frame.data(), 4, 1, &untouched, 0, 1);
    EXPECT_EQ(untouched, 7u) << "nothing without a frame or a size";
}

}  // namespace
