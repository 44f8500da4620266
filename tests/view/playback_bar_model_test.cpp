// The playback bar's rules as tables.
#include "app/view/playback_bar_model.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaybackBarModel, ButtonsAndModes) {
    const int modes[][2] = {{50002, 1}, {50003, 2}, {50004, 3}, {50005, 4}, {50006, 5},
                            {50007, 6}, {50008, 7}, {50001, 0}, {50009, 0}, {0, 0}};
    for (const auto& m : modes) EXPECT_EQ(ButtonToMode(m[0]), m[1]) << m[0];
    const int active[][2] = {{3, 50004}, {5, 50006}, {1, 50005}, {2, 50005}, {4, 50005}, {6, 50005}, {7, 50005}};
    for (const auto& a : active) EXPECT_EQ(ModeToActiveButton(a[0]), a[1]) << a[0];
}

TEST(PlaybackBarModel, RangeBoxesSitBesideTheirFramesAndNeverOverlap) {
    // Track 100..300 over frames 1..101: two pixels a frame.
    RangeBoxes b = ComputeRangeBoxes(100, 200, 1, 101, 21, 81);
    EXPECT_FLOAT_EQ(b.start.left, 90);
    EXPECT_FLOAT_EQ(b.start.right, 135);
    EXPECT_FLOAT_EQ(b.end.left, 265);
    EXPECT_FLOAT_EQ(b.end.right, 310);
    EXPECT_FLOAT_EQ(b.start.top, 15);
    EXPECT_FLOAT_EQ(b.end.bottom, 40);

    // Boxes that would overlap (a start drawn right of its end) are pushed apart around the middle.
    b = ComputeRangeBoxes(100, 200, 1, 101, 60, 50);
    EXPECT_LT(b.start.right, b.end.left);
    EXPECT_FLOAT_EQ(b.start.right - b.start.left, 45);
    EXPECT_FLOAT_EQ(b.end.right - b.end.left, 45);
    EXPECT_FLOAT_EQ(b.end.left - b.start.right, 2);

    // A one-frame file: no division by an empty range; both boxes at the track's left, apart.
    b = ComputeRangeBoxes(100, 200, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ(b.start.right, 95);
    EXPECT_FLOAT_EQ(b.end.left, 105);
}

TEST(PlaybackBarModel, DragMappingAndLimits) {
    EXPECT_EQ(DragToValue(200, 100, 200, 1, 101), 51);
    EXPECT_EQ(DragToValue(200, 100, 0, 1, 101), 1) << "collapsed track";
    EXPECT_EQ(DragToValue(200, 100, 200, 5, 5), 5) << "empty range";

    struct Case {
        const char* name;
        int v, start, end, count, expectStart, expectEnd;
    };
    const Case cases[] = {
        {"inside", 30, 20, 40, 100, 30, 30},
        {"start past the end stops one before it", 90, 20, 40, 100, 39, 90},
        {"start below 1", -5, 20, 40, 100, 1, 21},
        {"end past the frame count", 150, 20, 40, 100, 39, 100},
        {"end before the start stops one after it", 10, 20, 40, 100, 10, 21},
        {"one-frame file keeps its range", 5, 1, 1, 1, 1, 1},
        {"two-frame file", 2, 1, 2, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DragStartTo(c.v, c.start, c.end, c.count), c.expectStart);
        EXPECT_EQ(DragEndTo(c.v, c.start, c.end, c.count), c.expectEnd);
    }
}

}  // namespace
