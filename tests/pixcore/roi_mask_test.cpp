// ROI geometry checks and rasterisation of the six shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "engine_fixture.h"
#include "line_walk.h"

using namespace pxtest;

namespace {

// Width and height differ, so code that swaps x and y or uses the wrong row stride gives visibly
// wrong masks.
constexpr int W = 32;
constexpr int H = 24;

std::vector<uint8_t> Mask(Engine& e, int index) {
    // Prefilled with a value that is neither 0 nor 1, so a pixel the engine leaves unwritten is
    // not counted as set. The result check is an EXPECT because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    std::vector<uint8_t> m(e.Pixels(), 0xEE);
    EXPECT_EQ(PXCORE_GetROIMask(e.handle, index, m.data()), SUCCESS);
    return m;
}

int RowCount(const std::vector<uint8_t>& m, int y) {
    // Assumes a mask exactly W pixels wide and a row y inside it.
    return static_cast<int>(std::count(m.begin() + y * W, m.begin() + (y + 1) * W, 1));
}

}  // namespace

TEST(RoiMask, GeometryAcceptance) {
    Engine e(W, H);
    struct Case {
        const char* name;
        Roi roi;
        PXCORE_RESULT expected;
    };
    Roi manyPoints = MakePointRoi(1, {{0, 0}, {1, 1}});
    // The stored points stay valid and only the count is raised, so the refusal must come from the
    // count itself. The INT_MAX polygon below likewise has to be refused before anything loops
    // over its points.
    manyPoints.pointCount = 21;
    Roi polygonHuge = MakePointRoi(4, {{0, 0}});
    polygonHuge.pointCount = INT_MAX;
    // A rectangle fits while x + width <= W: 2 + 30 = 32 passes and 2 + 31 = 33 fails. A 3x3 spot
    // is given by its centre and reaches one pixel each way, so x = 0 would need column -1. Adding
    // INT_MAX to 1 overflows an int, so the sum must not wrap into an accepted value. Type 6 lies
    // far outside the frame yet reports the type error, not the range error.
    const Case cases[] = {
        {"spot at the last pixel", MakeRoi(0, W - 1, H - 1), SUCCESS},
        {"spot past the right edge", MakeRoi(0, W, 0), INVALID_ROI_RANGE},
        {"spot at -1", MakeRoi(0, -1, 0), INVALID_ROI_RANGE},
        {"3x3 at the edge", MakeRoi(5, 0, 5), INVALID_ROI_RANGE},
        {"3x3 inside", MakeRoi(5, 1, 1), SUCCESS},
        {"3x3 at the far corner", MakeRoi(5, W - 2, H - 2), SUCCESS},
        {"3x3 past the far corner", MakeRoi(5, W - 1, H - 2), INVALID_ROI_RANGE},
        {"rectangle touching the right edge", MakeRoi(2, 2, 0, W - 2, 3), SUCCESS},
        {"rectangle one past", MakeRoi(2, 2, 0, W - 1, 3), INVALID_ROI_RANGE},
        {"rectangle width 0", MakeRoi(2, 2, 0, 0, 3), INVALID_ROI_RANGE},
        {"rectangle wrapping width", MakeRoi(2, 1, 0, INT_MAX, 3), INVALID_ROI_RANGE},
        {"ellipse wrapping height", MakeRoi(3, 0, 1, 3, INT_MAX), INVALID_ROI_RANGE},
        {"line outside", MakePointRoi(1, {{0, 0}, {W, 1}}), INVALID_ROI_RANGE},
        {"line with 21 points", manyPoints, INVALID_ROI_RANGE},
        {"polygon with huge count", polygonHuge, INVALID_ROI_RANGE},
        {"polygon with no points", MakePointRoi(4, {}), SUCCESS},
        {"type 6", MakeRoi(6, 1000, 1000), INVALID_ROI_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Roi before = MakeRoi(2, 4, 4, 2, 2);
        // Every case starts from the same known 2x2 rectangle, so what remains in the slot shows
        // whether the call replaced it.
        ASSERT_EQ(PXCORE_SetROI(e.handle, &before, 1), SUCCESS);
        EXPECT_EQ(PXCORE_SetROI(e.handle, &c.roi, 1), c.expected);
        Roi stored{};
        ASSERT_EQ(PXCORE_GetROI(e.handle, &stored, 1), SUCCESS);
        // A range error leaves the slot's record untouched, while an unknown type is stored even
        // though the call returns an error.
        const Roi& expectStored = c.expected == INVALID_ROI_RANGE ? before : c.roi;
        EXPECT_EQ(std::memcmp(&stored, &expectStored, sizeof(Roi)), 0);
        const auto m = Mask(e, 1);
        if (c.expected == INVALID_ROI_RANGE) {
            // The old 2x2 rectangle must still be rasterised: 4 pixels.
            EXPECT_EQ(std::count(m.begin(), m.end(), 1), 4);
        }
        if (c.expected == INVALID_ROI_TYPE) {
            EXPECT_EQ(std::count(m.begin(), m.end(), 1), 0);
        }
    }
}

TEST(RoiMask, UnknownTypeKeepsTheOldBoundsAndLogs) {
    Engine e(W, H);
    const Roi rect = MakeRoi(2, 4, 4, 2, 2);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &rect, 2), SUCCESS);
    const Roi bad = MakeRoi(9, 0, 0);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &bad, 2), INVALID_ROI_TYPE);
    // Read straight after the failing call, since back() sees only the newest line and a later
    // call could log another.
    EXPECT_EQ(EngineLogTexts().back(), L"Error: Invalid ROI Type 9 ISPVAR::SetROIPropty 1326");
    std::vector<float> t(e.Pixels(), 3.0f);
    Stats s{};
    ASSERT_EQ(PXCORE_GetROIStats(e.handle, &s, t.data(), 2), SUCCESS);
    EXPECT_EQ(s.count, 0);
    ProfCfg prof{};
    prof.roiIndex = 2;
    float values[3200];
    // Starts at -1 so that the expected 0 has to be written by the call.
    int32_t count = -1;
    ASSERT_EQ(PXCORE_GetProfilePlot(e.handle, values, &count, t.data(), &prof), SUCCESS);
    EXPECT_EQ(count, 0);
}

TEST(RoiMask, Shapes) {
    Engine e(W, H);
    const Roi rect = MakeRoi(2, 10, 10, 5, 4);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &rect, 0), SUCCESS);
    auto m = Mask(e, 0);
    // 5 x 4 = 20 pixels, in columns 10 to 14 and rows 10 to 13. The far edges are exclusive, so
    // row 14 is the first one outside.
    EXPECT_EQ(std::count(m.begin(), m.end(), 1), 20);
    EXPECT_EQ(m[10 * W + 10], 1);
    EXPECT_EQ(m[13 * W + 14], 1);
    EXPECT_EQ(m[14 * W + 14], 0);

    // The smallest ellipse must still mark its one pixel instead of vanishing in the curve test.
    const Roi tiny = MakeRoi(3, 7, 7, 1, 1);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &tiny, 0), SUCCESS);
    m = Mask(e, 0);
    EXPECT_EQ(std::count(m.begin(), m.end(), 1), 1);
    EXPECT_EQ(m[7 * W + 7], 1);

    // The corner pixel centres are 1.5 away from the middle on both axes, and 1.5² + 1.5² = 4.5
    // exceeds the squared radius 4. The four corners drop out, leaving 16 - 4 = 12.
    const Roi ellipse = MakeRoi(3, 0, 0, 4, 4);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &ellipse, 0), SUCCESS);
    m = Mask(e, 0);
    EXPECT_EQ(RowCount(m, 0), 2);
    EXPECT_EQ(RowCount(m, 1), 4);
    EXPECT_EQ(RowCount(m, 2), 4);
    EXPECT_EQ(RowCount(m, 3), 2);
    EXPECT_EQ(std::count(m.begin(), m.end(), 1), 12);

    const Roi spot3 = MakeRoi(5, 1, 1);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &spot3, 0), SUCCESS);
    m = Mask(e, 0);
    EXPECT_EQ(std::count(m.begin(), m.end(), 1), 9);
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[2 * W + 2], 1);

    // A polygon includes its right and bottom outline: columns 3 to 8 and rows 3 to 7 give 6 x 5
    // pixels, where a half-open fill would give 5 x 4.
    const Roi square = MakePointRoi(4, {{3, 3}, {8, 3}, {8, 7}, {3, 7}});
    ASSERT_EQ(PXCORE_SetROI(e.handle, &square, 0), SUCCESS);
    m = Mask(e, 0);
    EXPECT_EQ(std::count(m.begin(), m.end(), 1), 6 * 5);
    for (int y = 3; y <= 7; ++y)
        for (int x = 3; x <= 8; ++x) EXPECT_EQ(m[y * W + x], 1) << x << "," << y;

    // The slanted edge is x + y = 22, so (5,5) is inside, (11,11) lies exactly on it and (19,19)
    // is outside.
    const Roi triangle = MakePointRoi(4, {{2, 2}, {20, 2}, {2, 20}});
    ASSERT_EQ(PXCORE_SetROI(e.handle, &triangle, 0), SUCCESS);
    m = Mask(e, 0);
    EXPECT_EQ(m[5 * W + 5], 1);
    EXPECT_EQ(m[19 * W + 19], 0);
    EXPECT_EQ(m[11 * W + 11], 1);  // the hypotenuse belongs to the outline

    const Roi single = MakePointRoi(4, {{6, 9}});
    ASSERT_EQ(PXCORE_SetROI(e.handle, &single, 0), SUCCESS);
    m = Mask(e, 0);
    EXPECT_EQ(std::count(m.begin(), m.end(), 1), 1);
    EXPECT_EQ(m[9 * W + 6], 1);

    // A line is drawn from its segments, so one point marks nothing, unlike the one-point polygon
    // above.
    const Roi onePointLine = MakePointRoi(1, {{6, 9}});
    ASSERT_EQ(PXCORE_SetROI(e.handle, &onePointLine, 0), SUCCESS);
    m = Mask(e, 0);
    EXPECT_EQ(std::count(m.begin(), m.end(), 1), 0);
    // Its bounds sit on the point: a profile per column has exactly one (empty) position.
    std::vector<float> t(e.Pixels(), 1.0f);
    ProfCfg prof{};
    float values[3200];
    int32_t count = -1;
    ASSERT_EQ(PXCORE_GetProfilePlot(e.handle, values, &count, t.data(), &prof), SUCCESS);
    EXPECT_EQ(count, 0);  // a line's profile follows its segments, and it has none

    const Roi emptyPolygon = MakePointRoi(4, {});
    ASSERT_EQ(PXCORE_SetROI(e.handle, &emptyPolygon, 0), SUCCESS);
    m = Mask(e, 0);
    EXPECT_EQ(std::count(m.begin(), m.end(), 1), 0);
    // Reset, because the previous profile already left 0 here and would mask a call that writes no
    // count.
    count = -1;
    ASSERT_EQ(PXCORE_GetProfilePlot(e.handle, values, &count, t.data(), &prof), SUCCESS);
    EXPECT_EQ(count, 0);
}

TEST(RoiMask, LineWalkVisitsEndpointsAndStaysConnected) {
    // Covers all 625 offsets up to 12 each way, so every direction, both axes, the diagonals and
    // the zero-length line are walked.
    for (int dx = -12; dx <= 12; ++dx) {
        for (int dy = -12; dy <= 12; ++dy) {
            std::vector<std::pair<int, int>> visited;
            pixcore::WalkLine(20, 20, 20 + dx, 20 + dy, [&](int x, int y) { visited.emplace_back(x, y); });
            SCOPED_TRACE(::testing::Message() << dx << "," << dy);
            // The longer axis sets the number of steps: offset (5,-3) visits 6 points and (0,0)
            // visits 1. Stopping on a mismatch also protects front() and back() below from an
            // empty list.
            ASSERT_EQ(static_cast<int>(visited.size()), std::max(std::abs(dx), std::abs(dy)) + 1);
            EXPECT_EQ(visited.front(), std::make_pair(20, 20));
            EXPECT_EQ(visited.back(), std::make_pair(20 + dx, 20 + dy));
            // Each step may move at most one pixel per axis, diagonals included, so the line has
            // no gaps.
            for (size_t i = 1; i < visited.size(); ++i) {
                EXPECT_LE(std::abs(visited[i].first - visited[i - 1].first), 1);
                EXPECT_LE(std::abs(visited[i].second - visited[i - 1].second), 1);
            }
        }
    }
}

TEST(RoiMask, CombinedMaskSetsOneBitPerEnabledRoi) {
    Engine e(W, H);
    const Roi a = MakeRoi(2, 0, 0, 4, 4);
    const Roi b = MakeRoi(2, 2, 2, 4, 4);
    Roi c = MakeRoi(2, 0, 0, 8, 8);
    c.enabled = 0;
    ASSERT_EQ(PXCORE_SetROI(e.handle, &a, 0), SUCCESS);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &b, 3), SUCCESS);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &c, 7), SUCCESS);
    std::vector<uint32_t> all(e.Pixels());
    ASSERT_EQ(PXCORE_GetROIMaskAll(e.handle, all.data()), SUCCESS);
    EXPECT_EQ(all[0], 1u);
    // Slot n owns bit n. Pixel (3,3) lies in slots 0 and 3, giving 1 + 8 = 9, and (5,5) lies only
    // in slot 3. Pixel (7,7) is covered only by the disabled slot 7, so it stays 0 rather than
    // 128.
    EXPECT_EQ(all[3 * W + 3], 9u);
    EXPECT_EQ(all[5 * W + 5], 8u);
    EXPECT_EQ(all[7 * W + 7], 0u);
}

TEST(RoiMask, EveryByteOfAMaskMatchesTheCombinedMask) {
    // Each record replaces the previous one in the same slot, larger ones before smaller, so that stale
    // pixels of an earlier shape would show; every byte the caller gets is written (no 0xEE survives).
    Engine e(W, H);
    const Roi records[] = {
        MakeRoi(2, 0, 0, W, H),
        MakeRoi(3, 3, 2, 20, 15),
        MakePointRoi(4, {{2, 2}, {20, 2}, {2, 20}}),
        MakePointRoi(1, {{30, 1}, {1, 22}, {16, 12}}),
        MakeRoi(0, 31, 23),
        MakeRoi(9, 0, 0),  // refused: the slot keeps its old bounds and an empty mask
        MakeRoi(5, 1, 1),
        MakePointRoi(4, {}),
    };
    for (size_t k = 0; k < std::size(records); ++k) {
        SCOPED_TRACE(k);
        // The result is deliberately not checked, because the type 9 record returns an error and
        // its effect on the slot is part of the comparison.
        PXCORE_SetROI(e.handle, &records[k], 6);
        const auto m = Mask(e, 6);
        std::vector<uint32_t> all(e.Pixels());
        ASSERT_EQ(PXCORE_GetROIMaskAll(e.handle, all.data()), SUCCESS);
        // Shifting by 6 isolates this slot's bit as 0 or 1, the only values a mask byte may then
        // hold.
        for (size_t p = 0; p < m.size(); ++p) ASSERT_EQ(m[p], (all[p] >> 6) & 1u) << "pixel " << p;
    }
}
