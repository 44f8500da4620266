// Zoom levels, fit and zoom mappings, the wheel step and the middle-button pan of the image view.
#include "app/view/view_geometry.h"

#include <gtest/gtest.h>

namespace {

ViewGeometry Fitted(int w, int h, float cw, float ch) {
    ViewGeometry g;
    g.imageWidth = w;
    g.imageHeight = h;
    RecalcScales(g, cw, ch);
    return g;
}

// Checks each edge separately and carries on after a mismatch, so one failing run shows which
// edges are off. The default tolerance suits expected values written with two decimals.
void ExpectRect(const RectF& r, float l, float t, float rr, float b, float tol = 0.01f) {
    EXPECT_NEAR(r.left, l, tol);
    EXPECT_NEAR(r.top, t, tol);
    EXPECT_NEAR(r.right, rr, tol);
    EXPECT_NEAR(r.bottom, b, tol);
}

// From level 2 on the value grows by a factor of about 1.0689 a level: 188.48 at level 10 becomes
// 714.08 twenty levels later. The same curve run back to level 1 would give about 103.5, so the
// exact 100 there is a case of its own, shared by level 0.
TEST(ViewGeometry, ZoomValueIsExactlyHundredAtLevelOneAndLogarithmicAbove) {
    struct Case {
        int level;
        float value;
    } cases[] = {{0, 100.0f}, {1, 100.0f}, {2, 110.63f}, {10, 188.48f}, {30, 714.08f}, {50, 2705.38f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_NEAR(ZoomValue(c.level), c.value, 0.01f);
    }
}

// The maximum lies where just under seven columns fill the view: for width 640, level 69 is a zoom
// value of about 9589, and 640 / 95.89 = 6.67 columns. Width 0 gives level 0 for both.
TEST(ViewGeometry, GridAndMaxLevelsFollowTheImageWidth) {
    struct Case {
        int width, grid, max;
    } cases[] = {{384, 50, 61}, {640, 57, 69}, {1024, 64, 76}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ZoomGridLevel(c.width), c.grid);
        EXPECT_EQ(ZoomMaxLevel(c.width), c.max);
    }
}

TEST(ViewGeometry, RecalcScalesFitsAndKeepsTheWholeImageWhenNotZoomed) {
    ViewGeometry g = Fitted(640, 480, 1280, 960);
    EXPECT_FLOAT_EQ(g.fitScaleX, 2.0f);
    EXPECT_FLOAT_EQ(g.fitScaleY, 2.0f);
    ExpectRect(g.zoomRect, 0, 0, 640, 480);
    EXPECT_EQ(g.gridLevel, 57);
    EXPECT_EQ(g.maxLevel, 69);
    ViewGeometry empty = Fitted(0, 0, 100, 100);
    EXPECT_EQ(empty.fitScaleX, 0.0f) << "no image: no division by zero";
}

TEST(ViewGeometry, UnzoomedMappingGivesWholePixelsAndClampStaysInside) {
    ViewGeometry g = Fitted(640, 480, 1280, 960);
    // The fit scale is 2, so 101.7 / 2 = 50.85 and 55.2 / 2 = 27.6 lose their fractions.
    PointF p = ScreenToImage(g, {101.7f, 55.2f}, nullptr, false);
    EXPECT_EQ(p.x, 50.0f);
    EXPECT_EQ(p.y, 27.0f);
    // Halved, the point is (2500, -15); clamping brings it to the last column, 639, and the first
    // row.
    PointF far = ScreenToImage(g, {5000.0f, -30.0f}, nullptr, true);
    EXPECT_EQ(far.x, 639.0f);
    EXPECT_EQ(far.y, 0.0f);
    PointF s = ImageToScreen(g, {50.0f, 27.0f});
    EXPECT_EQ(s.x, 100.0f);
    EXPECT_EQ(s.y, 54.0f);
    RectF r = ImageRectToScreen(g, RectF(1.0f, 2.0f, 3.0f, 4.0f));
    ExpectRect(r, 2, 4, 6, 8);
}

// One notch leads to level 2, where the view spans 640 / 1.1063 = 578.50 by 433.88 image pixels.
// The cursor's pixel stays put: at x = 100 the left edge becomes 100 - 100 / 1.1063 = 9.61.
TEST(ViewGeometry, WheelStepKeepsThePixelUnderTheCursorUnlessAnEdgeStopsIt) {
    struct Case {
        const char* name;
        PointF cursor;
        RectF expect;
    } cases[] = {
        {"centre", {320, 240}, RectF(30.75f, 23.06f, 609.25f, 456.94f)},
        {"off centre", {100, 100}, RectF(9.61f, 9.61f, 588.11f, 443.49f)},
        {"corner", {0, 0}, RectF(0.0f, 0.0f, 578.50f, 433.88f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewGeometry g = Fitted(640, 480, 640, 480);
        WheelZoom(g, c.cursor, 120);
        EXPECT_EQ(g.level, 2);
        EXPECT_EQ(g.zoomed, 1);
        ExpectRect(g.zoomRect, c.expect.left, c.expect.top, c.expect.right, c.expect.bottom);
        EXPECT_NEAR(g.zoomScaleX, 640.0f / 578.50f, 1e-3f);
    }
}

TEST(ViewGeometry, WheelDownReturnsToTheWholeImageAndStopsAtLevelOne) {
    ViewGeometry g = Fitted(640, 480, 640, 480);
    WheelZoom(g, {200, 200}, 120);
    WheelZoom(g, {200, 200}, 120);
    // The steps below count down from level 3, so they mean nothing if this fails.
    ASSERT_EQ(g.level, 3);
    WheelZoom(g, {200, 200}, -120);
    EXPECT_EQ(g.level, 2);
    EXPECT_EQ(g.zoomed, 1);
    WheelZoom(g, {200, 200}, -120);
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.zoomed, 0);
    ExpectRect(g.zoomRect, 0, 0, 640, 480);
    WheelZoom(g, {200, 200}, -120);
    EXPECT_EQ(g.level, 1);
    EXPECT_FLOAT_EQ(g.zoomScaleX, 1.0f);
}

TEST(ViewGeometry, WheelUpAtTheMaxLevelKeepsTheLevelAndTheView) {
    ViewGeometry g = Fitted(640, 480, 640, 480);
    // The first notch gives level 2, so level 69 takes 68 notches and the other 12 already push
    // against the limit.
    for (int i = 0; i < 80; ++i) WheelZoom(g, {320, 240}, 120);
    EXPECT_EQ(g.level, 69);
    RectF before = g.zoomRect;
    WheelZoom(g, {320, 240}, 120);
    EXPECT_EQ(g.level, 69);
    ExpectRect(g.zoomRect, before.left, before.top, before.right, before.bottom, 0.05f);
    // At this level fewer than seven columns span the view.
    EXPECT_LT(g.zoomRect.right - g.zoomRect.left, 7.0f);
}

TEST(ViewGeometry, ZoomedMappingIsFractionalAndClampedToTheLastPixel) {
    ViewGeometry g = Fitted(640, 480, 640, 480);
    // Twenty notches near the bottom right corner give level 21, a scale of about 3.92, and leave
    // the right edge of the view near column 639.25. The screen corner maps beyond 639, so the
    // clamp below has something to cut.
    for (int i = 0; i < 20; ++i) WheelZoom(g, {639, 479}, 120);
    PointF p = ScreenToImage(g, {321.0f, 17.0f}, nullptr, false);
    EXPECT_NE(p.x, static_cast<float>(static_cast<int>(p.x)));
    PointF c = ScreenToImage(g, {640.0f, 480.0f}, nullptr, true);
    EXPECT_LE(c.x, 639.0f);
    EXPECT_LE(c.y, 479.0f);
    // The round trip holds only because the zoomed mapping keeps fractions; a dropped fraction
    // would come back magnified by the scale.
    PointF back = ImageToScreen(g, ScreenToImage(g, {300.0f, 200.0f}, nullptr, false));
    EXPECT_NEAR(back.x, 300.0f, 1e-2f);
    EXPECT_NEAR(back.y, 200.0f, 1e-2f);
}

TEST(ViewGeometry, PanKeepsTheSizeInsideTheImageAndNeedsAZoom) {
    ViewGeometry g = Fitted(640, 480, 640, 480);
    EXPECT_FALSE(BeginPan(g, {100, 100})) << "not zoomed: a middle press does nothing";
    EXPECT_EQ(g.panning, 0);
    for (int i = 0; i < 10; ++i) WheelZoom(g, {320, 240}, 120);
    RectF start = g.zoomRect;
    // The size is taken before the pan, so the checks at both corners also show that dragging does
    // not resize the view.
    float w = start.right - start.left, h = start.bottom - start.top;
    ASSERT_TRUE(BeginPan(g, {320, 240}));
    PanTo(g, {330, 250});
    // The image follows the cursor, so a drag to the right uncovers what lies further left.
    EXPECT_LT(g.zoomRect.left, start.left);
    PanTo(g, {5000, 5000});  // dragged far to the right and down: the view reaches the top-left corner
    ExpectRect(g.zoomRect, 0, 0, w, h);
    PanTo(g, {-5000, -5000});
    ExpectRect(g.zoomRect, 640 - w, 480 - h, 640, 480);
    EndPan(g);
    EXPECT_EQ(g.panning, 0);
}

}  // namespace
