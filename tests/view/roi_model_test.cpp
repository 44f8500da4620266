// The ROI set's pure rules: names and colours, the geometry of the six shapes, the label cache, the alarm
// blink, the hover search and the context menu.
#include "app/foundation/debug_trace.h"
#include "app/foundation/settings_fields.h"
#include "app/view/roi/roi_geometry.h"
#include "app/view/roi/roi_label.h"
#include "app/view/roi/roi_man.h"
#include "app/view/roi/roi_man_rules.h"
#include "app/view/roi/roi_object.h"
#include "app/view/roi/roi_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Pt = __thermal_camera_isp_point__;

// A name is held from Take until GiveBack, and the kinds count separately, so the first spot is
// number 1 even after two rectangles were named.
TEST(ROINames, EachKindHasItsOwnPoolAndFreedNamesComeBackFirst) {
    ROINamePools pools;
    EXPECT_EQ(pools.Take(kROIRect), CString(L"Rect 1"));
    EXPECT_EQ(pools.Take(kROIRect), CString(L"Rect 2"));
    EXPECT_EQ(pools.Take(kROISpot), CString(L"Spot 1"));
    EXPECT_EQ(pools.Take(kROISpot3x3), CString(L"3x3Spot 1"));
    EXPECT_EQ(pools.Take(kROILine), CString(L"Line 1"));
    EXPECT_EQ(pools.Take(kROIEllipse), CString(L"Ellipse 1"));
    EXPECT_EQ(pools.Take(kROIPolygon), CString(L"Polygon 1"));
    // "Rect 2" stays held here, so the next two calls show both halves of the rule: the gap at 1
    // is filled first, then counting steps over the held 2 and goes on at 3.
    pools.GiveBack(kROIRect, L"Rect 1");
    EXPECT_EQ(pools.Take(kROIRect), CString(L"Rect 1"));
    EXPECT_EQ(pools.Take(kROIRect), CString(L"Rect 3"));
    EXPECT_EQ(pools.Take(9), CString()) << "no pool for an unknown kind";
}

// A pool holds twenty names. Running out is reported by an empty string, not by a repeated name,
// so a caller has to expect a nameless shape.
TEST(ROINames, TwentyOneNamesOfAKindLeaveTheLastEmptyAndFoundNamesAreMarked) {
    ROINamePools pools;
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(pools.Take(kROISpot), FormatString(L"Spot %d", i));
    EXPECT_TRUE(pools.Take(kROISpot).IsEmpty());
    pools.FreeAll();
    pools.MarkUsed(kROILine, L"Line 2");
    pools.MarkUsed(kROILine, L"Kiln");  // outside the pool: nothing
    EXPECT_TRUE(pools.IsUsed(kROILine, L"Line 2"));
    EXPECT_EQ(pools.Take(kROILine), CString(L"Line 1"));
    EXPECT_EQ(pools.Take(kROILine), CString(L"Line 3"));
}

// The expected result comes from IsROIKind, so the factory and that predicate must accept the same
// values over the whole sweep, including both ends where no object is made. A kind added to one of
// them alone fails here.
TEST(ROIKinds, EachKnownKindMakesAnObjectAndOthersNone) {
    for (int kind = -1; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        _roi_obejct_interface_* object = CreateROIObject(kind, ROILinks{});
        EXPECT_EQ(object != nullptr, IsROIKind(kind));
        // The caller owns the object. For an unknown kind the pointer is null, and deleting null
        // does nothing.
        delete object;
    }
}

TEST(ROIColours, SlotsHaveTheStandardColoursWrittenRedInTheLowByte) {
    struct Case {
        int slot;
        int r, g, b;
    } cases[] = {{0, 0, 0, 0}, {1, 255, 0, 0}, {2, 0, 128, 0}, {5, 255, 0, 255}, {19, 127, 255, 212}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // Shifts bind tighter than the bitwise or, so this packs red into bits 0 to 7, green into
        // 8 to 15 and blue into 16 to 23. Slot 5 (255, 0, 255) gives 0xFF00FF, and slot 19 gives
        // 0xD4FF7F.
        EXPECT_EQ(ROIStandardColorValue(c.slot), c.r | c.g << 8 | c.b << 16);
    }
    EXPECT_EQ(ROIKindPool(kROISpot3x3), 1);
    EXPECT_EQ(ROIKindPool(kROIPolygon), 5);
    // The pool number of an unknown kind is -1, so it has to be checked before it is used as an
    // index.
    EXPECT_EQ(ROIKindPool(-1), -1);
}

// The fields are first set to values other than their start values, so that a field the reset
// forgets shows up. The start values are not simply zeros: the type goes back to 2, the index to
// -1 and the flag to 1.
TEST(ROIRecordReset, StartValuesIncludeTheIsothermAndKeepTheEvent) {
    ROIRecord r;
    // The raw handle is remembered to prove that the reset neither closes nor recreates the event.
    // Code that already holds this handle would otherwise be left with a dead one.
    HANDLE event = r.event.get();
    r.config.type = 4;
    r.index = 7;
    r.name = L"Polygon 3";
    r.alarmMask = 3;
    r.flag = 0;
    r.config.points[5] = {9, 9};
    ResetROIRecord(r);
    EXPECT_EQ(r.config.type, 2u);
    EXPECT_EQ(r.index, -1);
    EXPECT_EQ(r.flag, 1);
    EXPECT_TRUE(r.name.IsEmpty());
    EXPECT_EQ(r.alarmMask, 0u);
    EXPECT_EQ(r.config.points[5].x, 0);
    EXPECT_EQ(r.config.iso.levelMin, 100u);
    EXPECT_EQ(r.config.iso.levelMax, 200u);
    EXPECT_EQ(r.config.iso.color, 255u);
    EXPECT_EQ(r.config.iso.paletteIndex, 1u);
    EXPECT_EQ(r.config.iso.trackByColor, 1u);
    EXPECT_FLOAT_EQ(r.config.iso.alpha, 1.0f);
    EXPECT_EQ(r.event.get(), event);
}

// Fractions of a percent are dropped, not rounded: 0.567 is stored as 56. A bare cut is not
// enough, though, because 0.53f is really about 0.52999997 and its exact product with 100 would be
// cut to 52.
TEST(ROIRecordReset, IsothermAlphaIsStoredAsAStablePercent) {
    struct Case {
        float alpha;
        int stored;
    } cases[] = {{0.567f, 56}, {0.53f, 53}, {1.0f, 100}, {0.0f, 0}, {0.56f, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        EXPECT_EQ(settings_fields::AlphaPercent(c.alpha), c.stored);
        // The stored percent is turned back into a float and converted once more. If this could
        // lose a unit, the alpha would creep down with repeated loading and saving.
        EXPECT_EQ(settings_fields::AlphaPercent(static_cast<float>(c.stored) / 100.0f), c.stored)
            << "read back and stored again";
    }
}

TEST(ROIGeometry, ProjectionAndClipping) {
    // The foot of the perpendicular: (3, 4) lies 3 along a line that runs on the x axis, so the
    // result keeps x = 3 and drops to y = 0.
    PointF f = ProjectPointOnLine({0, 0}, {10, 0}, {3, 4});
    EXPECT_FLOAT_EQ(f.x, 3.0f);
    EXPECT_FLOAT_EQ(f.y, 0.0f);

    struct Case {
        const char* name;
        PointF a, b;
        int count;
        PointF p1, p2;
    } cases[] = {
        {"vertical through", {5, 0}, {5, 10}, 2, {5, 2}, {5, 8}},
        {"vertical outside", {20, 0}, {20, 10}, 0, {}, {}},
        {"horizontal ending inside", {-5, 4}, {5, 4}, 1, {0, 4}, {}},
        {"diagonal over the top edge", {-1, 1}, {11, 7}, 2, {1, 2}, {10, 6.5f}},
        {"one point", {3, 3}, {3, 3}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is the number of border crossings, so a segment that ends inside gives 1, its
        // inner end not being reported. The diagonal follows y = 1 + (x + 1) / 2: it meets the top
        // border y = 2 at x = 1 and the right border x = 10 at y = 6.5, while at x = 0 it is still
        // above the rectangle.
        ClipResult r = ClipSegmentToRect(c.a, c.b, RectF(0.0f, 2.0f, 10.0f, 8.0f));
        ASSERT_EQ(r.count, c.count);
        if (c.count >= 1) {
            EXPECT_NEAR(r.p1.x, c.p1.x, 1e-4f);
            EXPECT_NEAR(r.p1.y, c.p1.y, 1e-4f);
        }
        // With a single crossing p1 alone carries the result, so p2 is compared just for two.
        if (c.count == 2) {
            EXPECT_NEAR(r.p2.x, c.p2.x, 1e-4f);
            EXPECT_NEAR(r.p2.y, c.p2.y, 1e-4f);
        }
    }
}

// A segment is numbered by the vertex it leads to: segment 1 runs from vertex 0 to vertex 1. This
// is the number InsertPolygonVertex takes as the place of the new vertex, so the two functions
// must keep the same numbering.
TEST(ROIGeometry, InsertSpotIsTheNearestEdgeWithinSevenPixelsEndsExcluded) {
    Pt tri[3] = {{0, 0}, {100, 0}, {0, 100}};
    // The pointer is 5 pixels from the top edge and about 32 from the slanted one, so the top edge
    // wins. The spot returned is the pointer's projection on that edge, (50, 0), not the pointer
    // itself.
    InsertSpot nearest = FindInsertSpot(tri, 3, {50, 5});
    EXPECT_EQ(nearest.found, 1);
    EXPECT_EQ(nearest.segment, 1);
    EXPECT_EQ(nearest.point, (IPoint{50, 0}));
    EXPECT_EQ(FindInsertSpot(tri, 3, {50, 8}).found, 0) << "more than 7 pixels away";
    EXPECT_EQ(FindInsertSpot(tri, 3, {0, 0}).found, 0) << "a vertex is an end of its edges";
    InsertSpot closing = FindInsertSpot(tri, 3, {2, 50});
    EXPECT_EQ(closing.segment, 0) << "the closing edge from the last vertex to the first";
    Pt full[20] = {};
    for (int i = 0; i < 20; ++i) full[i] = {i * 10, (i % 2) * 10};
    // The pointer lies exactly on the edge from (10, 10) to (20, 0), so distance cannot be the
    // reason for the refusal; the vertex count is.
    EXPECT_EQ(FindInsertSpot(full, 20, {15, 5}).found, 0) << "twenty vertices take no more";
}

TEST(ROIGeometry, HandleSquaresAreSixteenWideAndTestedInOrder) {
    // A square reaches 8 to either side of its point, so these two span x from 2 to 18 and from 12
    // to 28 and overlap between 12 and 18.
    RectF squares[2] = {HandleSquare({10, 10}), HandleSquare({20, 10})};
    EXPECT_EQ(squares[0], RectF(2.0f, 2.0f, 18.0f, 18.0f));
    EXPECT_EQ(HitTestHandleSquares(squares, 2, {15, 10}), 0) << "both hold it: the first wins";
    EXPECT_EQ(HitTestHandleSquares(squares, 2, {28, 18}), 1) << "edges included";
    EXPECT_EQ(HitTestHandleSquares(squares, 2, {28.5f, 10}), -1);
}

// A pixel drawn narrower than ten client pixels is widened about its centre, here 41 plus and
// minus 5, so that a spot stays easy to grab at small zooms. A pixel already wider than that is
// tested as drawn, borders included.
TEST(ROIGeometry, SpotBoxIsAtLeastTenPixelsWide) {
    // Fit scale 2: pixel 20 spans 40..42 on screen and is hit from 36 to 46.
    EXPECT_TRUE(SpotBoxContains({40, 40}, {42, 42}, {36, 46}));
    EXPECT_FALSE(SpotBoxContains({40, 40}, {42, 42}, {35.5f, 41}));
    // Twelve client pixels per image pixel: only the pixel itself.
    EXPECT_TRUE(SpotBoxContains({120, 120}, {132, 132}, {132, 120}));
    EXPECT_FALSE(SpotBoxContains({120, 120}, {132, 132}, {119, 125}));
}

// The last argument asks for room for a 3 x 3 block: the centre then stays one pixel off the
// borders, 1 to 638 across 640. Without it the range is the whole image, 0 to 639.
TEST(ROIGeometry, SpotClampsKeepTheBlockInside) {
    EXPECT_EQ(ClampSpot({0, 0}, 640, 480, true), (IPoint{1, 1}));
    EXPECT_EQ(ClampSpot({900, 900}, 640, 480, true), (IPoint{638, 478}));
    EXPECT_EQ(ClampSpot({-3, 900}, 640, 480, false), (IPoint{0, 479}));
}

// The second point may lie on any side of the first, so the smaller coordinate becomes left or
// top. Right and bottom are inclusive, which is why equal corners still cover one pixel.
TEST(ROIGeometry, RubberBandOrdersItsCorners) {
    EXPECT_EQ(RubberBand({10, 10}, {4, 20}), (ROIRect{4, 10, 10, 20}));
    EXPECT_EQ(RubberBand({7, 7}, {7, 7}), (ROIRect{7, 7, 7, 7})) << "a click is a 1 x 1 shape";
}

// Handles are numbered clockwise from the top-left corner, 0 to 7, so corners are even and edge
// centres odd. An edge handle ignores the coordinate along its edge: the top-centre case passes x
// = 99 and the width does not change.
TEST(ROIGeometry, ResizeHandsTheGrabToTheMirroredHandle) {
    struct Case {
        const char* name;
        int grabbed;
        IPoint p;
        int next;
        ROIRect result;
    } cases[] = {
        {"top-left inside", 0, {15, 15}, 0, {15, 15, 30, 30}},
        {"top-left past right", 0, {40, 20}, 2, {30, 20, 40, 30}},
        {"top-left past right and bottom", 0, {40, 40}, 4, {30, 30, 40, 40}},
        {"top-left past bottom", 0, {20, 40}, 6, {20, 30, 30, 40}},
        {"top-centre past bottom", 1, {99, 45}, 5, {10, 30, 30, 45}},
        {"right-centre past left", 3, {5, 99}, 7, {5, 10, 10, 30}},
        {"bottom-right past left and top", 4, {5, 5}, 0, {5, 5, 10, 10}},
        {"bottom-right past top", 4, {20, 5}, 2, {10, 5, 20, 10}},
        {"bottom-left past right", 6, {40, 20}, 4, {30, 10, 40, 20}},
        {"left-centre past right", 7, {50, 0}, 3, {30, 10, 50, 30}},
        {"unknown handle only normalises", 9, {0, 0}, 9, {10, 10, 30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ROIRect r{10, 10, 30, 30};
        // The return value is the handle to go on dragging with. Pulling the top-left handle to
        // (40, 20) puts the left side at 40, past the right side at 30; the sides swap to 30 and
        // 40, and the pointer now holds the top-right corner, 2. Continuing with the old number
        // would move the wrong side.
        EXPECT_EQ(ResizeRect(r, c.grabbed, c.p), c.next);
        EXPECT_EQ(r, c.result);
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
    }
}

TEST(ROIGeometry, MovesAndRecentresKeepTheSizeInsideTheImage) {
    ROIRect r{100, 100, 300, 250};
    EXPECT_EQ(MoveRectTo(r, {-20, 50}, 640, 480), (ROIRect{0, 50, 200, 200}));
    // The point is the wanted top-left corner. At x = 500 a width of 200 would end at 700, beyond
    // the last column 639, so the left side is pulled back to 439; likewise 400 becomes 329 for
    // the height of 150.
    EXPECT_EQ(MoveRectTo(r, {500, 400}, 640, 480), (ROIRect{439, 329, 639, 479}));
    // Half the size is taken in whole numbers: 9 / 2 is 4, so the left side is 50 - 4 = 46 and the
    // right 46 + 9 = 55. Around (0, 0) the sides would start at -4 and -2 and are pushed back to
    // 0.
    EXPECT_EQ(RecentreRect(ROIRect{0, 0, 9, 5}, {50, 50}, 640, 480), (ROIRect{46, 48, 55, 53}));
    EXPECT_EQ(RecentreRect(ROIRect{0, 0, 9, 5}, {0, 0}, 640, 480), (ROIRect{0, 0, 9, 5}));
}

TEST(ROIGeometry, LineEndsCornersAndMoves) {
    EXPECT_EQ(LineClickEnd({10, 5}, 640), (IPoint{13, 5}));
    EXPECT_EQ(LineClickEnd({637, 5}, 640), (IPoint{634, 5}));
    ROIRect box{2, 3, 12, 9};
    EXPECT_EQ(CornerCode({2, 3}, box), 0);
    EXPECT_EQ(CornerCode({12, 3}, box), 2);
    EXPECT_EQ(CornerCode({12, 9}, box), 4);
    EXPECT_EQ(CornerCode({2, 9}, box), 6);
    // A rising line dragged against the left and bottom borders keeps its length and direction.
    IPoint ends[2] = {{2, 9}, {12, 3}};
    // The codes say which corner of the bounding box an end sits on, in the numbering CornerCode
    // uses: 6 is bottom-left, 2 top-right. The 10 x 6 box is clamped to 0..10 by 473..479 and the
    // ends are read from its corners, so codes that do not match the ends would flip the line.
    int codes[2] = {6, 2};
    MoveLineTo(ends, codes, {-50, 900}, 640, 480);
    EXPECT_EQ(ends[0], (IPoint{0, 479}));
    EXPECT_EQ(ends[1], (IPoint{10, 473}));
}

TEST(ROIGeometry, LineHitsWithinFivePixelsOfTheDrawnSegmentOnly) {
    // Ten client pixels per image pixel; ends at pixels (1, 1) and (5, 1): centres (15, 15) and (55, 15).
    PointF c0{15, 15}, c1{55, 15};
    const PointF ten{10, 10};
    EXPECT_TRUE(LineHit(c0, c1, {30, 20.0f}, ten));
    EXPECT_FALSE(LineHit(c0, c1, {30, 20.1f}, ten));
    EXPECT_FALSE(LineHit(c0, c1, {75, 15}, ten)) << "beyond the ends' pixels and the tolerance";
    // The end pixel reaches 5 beyond its centre, to x = 60, and the tolerance adds 5 more, so 64
    // still hits and 75 does not.
    EXPECT_TRUE(LineHit(c0, c1, {64, 15}, ten)) << "past the end pixel within the tolerance";
    // Drawn leftward: the end pixel still hits.
    EXPECT_TRUE(LineHit(c1, c0, {15, 16}, ten));
}

// Horizontal and vertical lines are grabbed 3 client pixels off their drawn segment, whatever an image pixel
// measures on screen: the pixel rows (columns) beside the line count too.
TEST(ROIGeometry, StraightLinesAreGrabbedBesideTheirRowOrColumn) {
    struct Case {
        const char* name;
        float scale;  // client pixels per image pixel
    } cases[] = {{"zoom 1", 1.0f}, {"fit zoom", 2.0f}, {"fit zoom of a small window", 0.75f}, {"zoomed in", 6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float s = c.scale;
        // A line is drawn through pixel centres, hence the added half: at scale 2 pixel 20 is
        // centred on 41, not 40.
        auto centre = [&](IPoint e) { return PointF{(e.x + 0.5f) * s, (e.y + 0.5f) * s}; };
        struct Line {
            IPoint e0, e1;
            PointF offset;  // client pixels off the segment's middle
            bool hit;
        } lines[] = {{{20, 40}, {80, 40}, {0, -3}, true},  {{20, 40}, {80, 40}, {0, 3}, true},
                     {{50, 10}, {50, 70}, {-3, 0}, true},  {{50, 10}, {50, 70}, {3, 0}, true},
                     {{20, 40}, {80, 40}, {0, -6}, false}, {{50, 10}, {50, 70}, {6, 0}, false}};
        for (const Line& l : lines) {
            const PointF c0 = centre(l.e0), c1 = centre(l.e1);
            // The offset starts from the middle of the segment, far from both ends, so just the
            // distance across the line decides.
            const PointF p{(c0.x + c1.x) / 2 + l.offset.x, (c0.y + c1.y) / 2 + l.offset.y};
            EXPECT_EQ(LineHit(c0, c1, p, {s, s}), l.hit) << "offset " << l.offset.x << "," << l.offset.y;
        }
        // Past an end along the line only by the tolerance.
        const IPoint e0{20, 40}, e1{80, 40};
        const PointF c1 = centre(e1);
        // The drawn pixel ends half its size past its centre, 3 client pixels at scale 6. Three
        // more are within the tolerance and six more are not, whatever the scale.
        const PointF justPast{c1.x + 0.5f * s + 3.0f, c1.y}, wellPast{c1.x + 0.5f * s + 6.0f, c1.y};
        EXPECT_TRUE(LineHit(centre(e0), c1, justPast, {s, s}));
        EXPECT_FALSE(LineHit(centre(e0), c1, wellPast, {s, s}));
    }
}

TEST(ROIGeometry, LineMarkerUsesTheCrossingOfThePixel) {
    // The line enters the pixel's box at x = 40 and leaves it at x = 50; the marker sits halfway
    // between the two crossings.
    PointF m = LineMarkerPoint({0, 5}, {100, 5}, RectF(40.0f, 0.0f, 50.0f, 10.0f));
    EXPECT_FLOAT_EQ(m.x, 45.0f);
    EXPECT_FLOAT_EQ(m.y, 5.0f);
    PointF none = LineMarkerPoint({0, 50}, {100, 50}, RectF(40.0f, 0.0f, 50.0f, 10.0f));
    EXPECT_FLOAT_EQ(none.x, 40.0f) << "no crossing: the pixel's top-left corner";
    EXPECT_FLOAT_EQ(none.y, 0.0f);
}

TEST(ROIGeometry, PolygonEditsMovesAndPlacement) {
    Pt p[20] = {{10, 10}, {30, 10}, {20, 30}};
    int n = 3;
    // The array has room for twenty vertices and the count is kept beside it, so the count is
    // passed by reference and changes with a successful edit.
    ASSERT_TRUE(InsertPolygonVertex(p, n, 0, {5, 20}));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(p[3].x, 5) << "segment 0 appends after the last vertex";
    // The new vertex takes index 1 and the later ones move up by one, (30, 10) to index 2 and the
    // appended (5, 20) to index 4, which is the one deleted next.
    ASSERT_TRUE(InsertPolygonVertex(p, n, 1, {20, 5}));
    EXPECT_EQ(p[1].y, 5);
    EXPECT_EQ(p[2].x, 30);
    ASSERT_TRUE(DeletePolygonVertex(p, n, 4));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(p[3].x, 20) << "the last vertex is dropped by shortening";
    EXPECT_FALSE(DeletePolygonVertex(p, n, -1));

    Pt full[20];
    int count = 20;
    EXPECT_FALSE(InsertPolygonVertex(full, count, 3, {1, 1})) << "no 21st vertex";

    Pt tri[20] = {{10, 10}, {30, 10}, {20, 30}};
    // An offset is the held point minus the vertex, so a vertex is placed at the target minus its
    // offset. For the target (-5, 470) that gives (-5, 470), (15, 470) and (5, 490); the whole
    // shape is then shifted by 5 and -11 to fit the image. Clamping the vertices one by one would
    // distort it.
    IPoint offsets[3] = {{0, 0}, {-20, 0}, {-10, -20}};
    MovePolygon(tri, 3, offsets, {-5, 470}, 640, 480);
    EXPECT_EQ(tri[0].x, 0);
    EXPECT_EQ(tri[2].y, 479);
    EXPECT_EQ(tri[1].x - tri[0].x, 20) << "the shape is kept";
    EXPECT_EQ(tri[2].y - tri[0].y, 20);

    Pt copy[20] = {{10, 10}, {30, 10}, {20, 30}};
    PlacePolygon(copy, 3, {0, 0}, 640, 480);
    EXPECT_EQ(BoundsOf(copy, 3), (ROIRect{0, 0, 20, 20})) << "a copy at the corner stays inside";
}

TEST(ROIGeometry, AClickOnTheVertexJustFixedAddsNoVertex) {
    // The last vertex follows the pointer; the one before it was fixed by the last click.
    const Pt drawing[20] = {{10, 10}, {30, 10}, {30, 10}};
    struct Case {
        int count;
        IPoint click;
        bool repeats;
    } cases[] = {
        {1, {10, 10}, false},  // the first click's release starts the pointer's vertex
        {2, {10, 10}, true},   // a double click on the first vertex
        {3, {30, 10}, true},   // a double click on the second
        {3, {30, 11}, false},  // a pixel beside it is a new vertex
        {3, {10, 10}, false},  // back on the first vertex: a new one, as drawn
    };
    // The click is compared with the vertex at count - 2, exactly to the pixel. With three
    // vertices that is index 1, (30, 10); with one vertex there is no fixed one before it, so
    // nothing can repeat.
    for (const Case& c : cases)
        EXPECT_EQ(RepeatsFixedVertex(drawing, c.count, c.click), c.repeats)
            << c.count << " (" << c.click.x << ", " << c.click.y << ")";
}

TEST(ROIGeometry, PolygonMarkerCrossingOfTheOneEdgeElseCentre) {
    PointF square[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    PointF onTop = PolygonMarkerPoint(square, 4, RectF(40.0f, -5.0f, 50.0f, 5.0f));
    EXPECT_FLOAT_EQ(onTop.x, 45.0f);
    EXPECT_FLOAT_EQ(onTop.y, 0.0f);
    PointF corner = PolygonMarkerPoint(square, 4, RectF(-5.0f, -5.0f, 5.0f, 5.0f));
    EXPECT_FLOAT_EQ(corner.x, 0.0f) << "two edges meet it: the centre";
    // No edge crosses this box, so the centre is used again. LineMarkerPoint differs here: without
    // a crossing it falls back to the top-left corner.
    PointF inside = PolygonMarkerPoint(square, 4, RectF(40.0f, 40.0f, 50.0f, 50.0f));
    EXPECT_FLOAT_EQ(inside.x, 45.0f);
}

// A call that answers true also stores the position and the tick, while a false one stores
// neither. That is why 1201 refreshes: it is measured from 1000, not from the calls at 1100 and
// 1200 in between.
TEST(ROILabel, CacheRefreshesFirstOnMoveAndAfterTheInterval) {
    LabelCache c;
    const float a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 5};
    EXPECT_TRUE(c.NeedsRefresh(a, 1000, 200)) << "first draw";
    EXPECT_FALSE(c.NeedsRefresh(a, 1100, 200));
    EXPECT_FALSE(c.NeedsRefresh(a, 1200, 200)) << "exactly the interval is not more";
    EXPECT_TRUE(c.NeedsRefresh(a, 1201, 200));
    EXPECT_TRUE(c.NeedsRefresh(b, 1202, 200)) << "moved: at once";
    EXPECT_FALSE(c.NeedsRefresh(b, 1203, 200));
    LabelCache wrap;
    // Clearing firstDraw and passing the cache's own key rule out the two other reasons for a
    // refresh, so the clock alone decides. The elapsed time is an unsigned difference, which stays
    // right when the tick counter wraps.
    wrap.firstDraw = 0;
    wrap.lastTick = 0xFFFFFF00u;
    EXPECT_TRUE(wrap.NeedsRefresh(wrap.key, 0x100u, 200)) << "512 ms across the tick wrap";
    LabelCache zero;
    zero.firstDraw = 0;
    EXPECT_TRUE(zero.NeedsRefresh(zero.key, 1, 0));
}

// Step takes the number of alarms and the current tick and returns the alarm to show, or -1 for
// dark. A phase is timed from the step that began it: the one begun at 501 is exactly 500 old at
// 1001 and stays, and gives way at 1002.
TEST(ROILabel, BlinkShowsEachAlarmInTurnThenADarkPhase) {
    ROIAlarmBlink one;
    one.Reset(0);
    EXPECT_EQ(one.Step(1, 500), -1) << "dark until more than 500 ms have passed";
    EXPECT_EQ(one.Step(1, 501), 0);
    EXPECT_EQ(one.Step(1, 1001), 0);
    EXPECT_EQ(one.Step(1, 1002), -1);
    EXPECT_EQ(one.Step(1, 1503), 0);

    ROIAlarmBlink two;
    two.Reset(0);
    std::vector<int> seen;
    // Entry i is painted at tick 100 * i + 1. Alarm A starts at 501, is 500 old at 1001 and so
    // lasts until 1101, which makes a phase six paints long, not five.
    for (uint32_t t = 0; t <= 3100; t += 100) seen.push_back(two.Step(2, t + 1));
    // Painted every 100 ms, each phase lasts until a paint finds more than 500 ms gone: dark, A, B, dark, A.
    EXPECT_EQ(seen[4], -1);
    EXPECT_EQ(seen[5], 0);
    EXPECT_EQ(seen[10], 0);
    EXPECT_EQ(seen[11], 1);
    EXPECT_EQ(seen[16], 1);
    EXPECT_EQ(seen[17], -1);
    EXPECT_EQ(seen[22], -1);
    EXPECT_EQ(seen[23], 0);
    EXPECT_EQ(two.Step(0, 5000), -1) << "no alarm: off";
    // The index goes back to dark, so it cannot point at an alarm that no longer exists.
    EXPECT_EQ(two.index, -1);
}

TEST(ROILabel, BoxCentredAboveTheAnchorAndTheImageExtent) {
    // The last argument moves the box's centre from the anchor: 50 - 20 = 30, and half of the
    // height 16 to either side gives 22 to 38. Across, 100 plus and minus 40 gives 60 to 140.
    EXPECT_EQ(LabelBox({100, 50}, 80, 16, -20.0f), RectF(60.0f, 22.0f, 140.0f, 38.0f));
    EXPECT_EQ(LabelBox({100, 50}, 80, 16, -30.0f), RectF(60.0f, 12.0f, 140.0f, 28.0f));
    // Zoomed on (100, 50, 420, 290) of 640 x 480 at scale 2: the image reaches beyond the client.
    RectF e = ImageExtentOnScreen(RectF(0.0f, 0.0f, 640.0f, 480.0f), RectF(100.0f, 50.0f, 420.0f, 290.0f), 2.0f, 2.0f,
                                  640, 480);
    // The view's origin lies 100 and 50 image pixels inside the image, at scale 2 that is 200 and
    // 100 client pixels, so the image starts at (-200, -100). Adding its drawn size of 1280 x 960
    // gives (1080, 860).
    EXPECT_EQ(e, RectF(-200.0f, -100.0f, 1080.0f, 860.0f));
}

TEST(ROILabel, TextsOfTheKinds) {
    // The literals are split after the degree sign because a hexadecimal escape takes in as many
    // hex digits as follow: C and F are such digits and would become part of the character code.
    // The same holds for the arrows in front of the digits below.
    const CString celsius =
                      L"\x00B0"
                      L"C",
                  fahrenheit =
                      L"\x00B0"
                      L"F";
    EXPECT_EQ(ValueLabel(L"Spot 1", 23.44f, celsius), CString(L"Spot 1 [23.4\x00B0"
                                                              L"C]"));
    EXPECT_EQ(ValueLabel(L"Spot 1", 23.44f, celsius) + PixelLine(10, 20), CString(L"Spot 1 [23.4\x00B0"
                                                                                  L"C]\r\n[10, 20]"));
    // The maximum comes first, behind the upward arrow, and the values are rounded to one decimal:
    // -5.26 reads -5.3.
    EXPECT_EQ(RangeLabel(L"Rect 1", 40.0f, -5.26f, fahrenheit), CString(L"Rect 1 [\x25B2"
                                                                        L"40.0\x00B0"
                                                                        L"F] [\x25BC"
                                                                        L"-5.3\x00B0"
                                                                        L"F]"));
    // The arguments are left, top, width and height, and the right and bottom shown are inclusive:
    // 2 + 10 - 1 = 11 and 3 + 5 - 1 = 7.
    EXPECT_EQ(BoxLine(2, 3, 10, 5), CString(L"\r\nLT[2, 3] RB[11, 7] W[10] H[5]"));
    EXPECT_EQ(EndsLine(1, 2, 3, 4), CString(L"\r\nPT1[1, 2], PT2[3, 4]"));
    EXPECT_EQ(CountLine(7), CString(L"\r\nCOUNT[7]"));
    EXPECT_EQ(ValueLabel(L"Spot 2", 0.0f, L""), CString(L"Spot 2 [0.0]")) << "an unknown unit shows nothing";
}

TEST(ROIManRules, HoverPrefersHandlesAndTheSelection) {
    bool enabled[20] = {};
    enabled[2] = enabled[5] = enabled[7] = true;
    // Turns a list of slots into the hit test the search calls. The list is captured by value
    // because the returned function outlives the parameter.
    auto set = [](std::vector<int> hits) {
        return [hits](int i) { return std::count(hits.begin(), hits.end(), i) > 0; };
    };
    struct Case {
        const char* name;
        int selected;
        std::vector<int> handles, bodies;
        int hovered;
    } cases[] = {
        {"nothing", -1, {}, {}, -1},
        {"first body", -1, {}, {5, 7}, 5},
        {"handle before body", -1, {7}, {5}, 7},
        {"selected only own handles", 2, {5}, {}, -1},
        {"selected own handle", 5, {5, 7}, {}, 5},
        {"selected wins overlapping body", 7, {}, {5, 7}, 7},
        {"other body when selection elsewhere", 2, {}, {5}, 5},
        {"disabled slot ignored", -1, {3}, {3}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // While a shape is selected, handles of the others are ignored, as they are for slot 5
        // with slot 2 selected. Among bodies the selected one comes first, so 7 beats the lower
        // slot 5; otherwise the lowest enabled hit wins.
        EXPECT_EQ(FindHoveredROI(enabled, c.selected, set(c.handles), set(c.bodies)), c.hovered);
    }
}

TEST(ROIManRules, MenuItemsFollowKindLimitAndJobs) {
    ROIMenuState rect;
    rect.activeROIs = 3;
    std::vector<ROIMenuItem> items = BuildROIMenu(rect);
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0].command, kROIMenuCopy);
    EXPECT_EQ(items[0].enabled, 1);
    EXPECT_EQ(items[5].enabled, 1) << "CSV start while none runs";
    EXPECT_EQ(items[6].enabled, 0);

    ROIMenuState poly;
    poly.polygon = 1;
    poly.canDelete = 1;
    poly.activeROIs = 19;
    poly.roiCsvRunning = 1;
    poly.statCsvRunning = 1;
    items = BuildROIMenu(poly);
    // The two vertex items and their separator come in front, so the common items move up by
    // three: copy from 0 to 3, and the first CSV start and stop from 5 and 6 to 8 and 9.
    ASSERT_EQ(items.size(), 13u);
    EXPECT_EQ(items[0].command, kROIMenuInsertVertex);
    EXPECT_EQ(items[0].enabled, 0);
    EXPECT_EQ(items[1].enabled, 1);
    EXPECT_EQ(items[2].command, 0) << "separator after the polygon items";
    EXPECT_EQ(items[3].command, kROIMenuCopy);
    EXPECT_EQ(items[3].enabled, 0) << "no copy with 19 ROIs";
    // Start and stop of a CSV job exclude each other. With both jobs running, the two starts at 8
    // and 11 are off and the two stops at 9 and 12 are on.
    EXPECT_EQ(items[8].enabled, 0);
    EXPECT_EQ(items[9].enabled, 1);
    EXPECT_EQ(items[11].enabled, 0);
    EXPECT_EQ(items[12].enabled, 1);
    EXPECT_EQ(items[12].textId, 20075);
}

}  // namespace
