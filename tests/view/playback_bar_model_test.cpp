// The playback bar's rules as tables.
#include "app/view/playback_bar_model.h"

#include <gtest/gtest.h>

#include <cmath>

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

// A press on a handle keeps the pointer's distance from the handle's frame on the track; a release at the
// same place maps back through that distance. Whatever the track's width and the file's length, that round
// trip must land on the frame the handle was on.
TEST(PlaybackBarModel, PressAndReleaseInPlaceKeepsTheRange) {
    const float widths[] = {233.0f, 517.5f, 640.0f, 761.0f, 1003.0f, 1366.0f};
    const int counts[] = {2, 3, 7, 29, 100, 999, 5000};
    int moved = 0, presses = 0;
    for (float width : widths)
        for (int count : counts)
            for (int frame = 1; frame <= count; frame += count > 200 ? 37 : 1) {
                const float x = RangeX(frame, 40.0f, width, 1, count);
                const RangeBoxes boxes = ComputeRangeBoxes(40.0f, width, 1, count, frame, frame);
                // Every whole pixel of both handles' boxes, as the mouse reports them.
                for (const RectF& box : {boxes.start, boxes.end})
                    for (int px = int(std::ceil(box.left)); float(px) < box.right; px += 3) {
                        const float grab = float(px) - x;
                        ++presses;
                        if (DragToValue(float(px) - grab, 40.0f, width, 1, count) != frame) ++moved;
                    }
            }
    EXPECT_GT(presses, 10000);
    EXPECT_EQ(moved, 0);
}

// A handle is its box and the marker under it (16 x 16, 2 below the box's middle, centred on its frame).
TEST(PlaybackBarModel, AHandleIsItsBoxAndItsMarker) {
    const RectF box(50.0f, 15.0f, 95.0f, 40.0f);
    EXPECT_EQ(RangeMarkerRect(100, box), RectF(92.0f, 29.5f, 108.0f, 45.5f));
    const struct {
        const char* name;
        int x, y;
        bool on;
    } cases[] = {
        {"box middle", 72, 27, true},
        {"box corner", 50, 15, true},
        {"marker tip", 100, 45, true},
        {"marker right of the box", 107, 30, true},
        {"below the marker", 100, 46, false},
        {"left of the box", 49, 27, false},
        {"right of the marker", 109, 30, false},
    };
    for (const auto& c : cases) EXPECT_EQ(OnRangeHandle(box, 100, c.x, c.y), c.on) << c.name;
}

TEST(PlaybackBarModel, DragMappingAndLimits) {
    EXPECT_EQ(DragToValue(200, 100, 200, 1, 101), 51);
    EXPECT_EQ(DragToValue(200.9f, 100, 200, 1, 101), 51) << "the nearest frame";
    EXPECT_EQ(DragToValue(201.1f, 100, 200, 1, 101), 52);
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
