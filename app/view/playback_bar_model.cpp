/*
 * Converts between playback frames and positions on the slider's track, and keeps the play range
 * in order while its handles are dragged. RangeX places a frame and DragToValue reverses it; the
 * value then goes through DragStartTo or DragEndTo, which hold it against the other end and the
 * file's limits.
 */
#include "app/view/playback_bar_model.h"

#include <cmath>

int ButtonToMode(int id) {
    switch (id) {
        case kFirstButton: return 1;
        case kStepBackButton: return 2;
        case kPlayBackwardButton: return 3;
        case kPauseButton: return 4;
        case kPlayButton: return 5;
        case kStepForwardButton: return 6;
        case kLastButton: return 7;
        default: return 0;
    }
}

int ModeToActiveButton(int mode) {
    if (mode == 3) return kPlayBackwardButton;
    if (mode == 5) return kPlayButton;
    return kPauseButton;
}

float RangeX(int value, float trackLeft, float trackWidth, int minValue, int maxValue) {
    if (maxValue <= minValue) return trackLeft;
    return static_cast<float>(value - minValue) * trackWidth / static_cast<float>(maxValue - minValue) + trackLeft;
}

// A start box ending at 120 and an end box beginning at 100 meet at 110, so they move to 109 and
// 111, leaving 2 px between them. Boxes that merely touch stay put.
void PushApart(RectF& start, RectF& end) {
    if (start.right <= end.left) return;
    const float m = (start.right + end.left) / 2;
    const float startWidth = start.right - start.left, endWidth = end.right - end.left;
    start.right = m - 1;
    start.left = start.right - startWidth;
    end.left = m + 1;
    end.right = end.left + endWidth;
}

RectF RangeMarkerRect(float x, const RectF& box) {
    const float cy = box.Center().y;
    return RectF(x - 8, cy + 2, x + 8, cy + 18);
}

// The marker is built from the frame's own x, because PushApart may have moved the box away from
// it.
bool OnRangeHandle(const RectF& box, float markerX, int x, int y) {
    return box.Contains(x, y) || RangeMarkerRect(markerX, box).Contains(x, y);
}

RangeBoxes ComputeRangeBoxes(float trackLeft, float trackWidth, int minValue, int maxValue, int rangeStart,
                             int rangeEnd) {
    const float xs = RangeX(rangeStart, trackLeft, trackWidth, minValue, maxValue);
    const float xe = RangeX(rangeEnd, trackLeft, trackWidth, minValue, maxValue);
    RangeBoxes b{RectF(xs - 50, 15.0f, xs - 5, 40.0f), RectF(xe + 5, 15.0f, xe + 50, 40.0f)};
    PushApart(b.start, b.end);
    return b;
}

// On a track from 10 with width 200 and frames 1 to 101, x 60 gives 100 * 50 / 200 + 1 = 26. A
// position off the track gives a value outside the range.
int DragToValue(float x, float trackLeft, float trackWidth, int minValue, int maxValue) {
    if (trackWidth <= 0 || maxValue <= minValue) return minValue;
    // Nearest, not truncated: a handle's own x maps back to its frame even when the float round trip through
    // RangeX lands a hair below it.
    return static_cast<int>(std::lround(double(maxValue - minValue) * (double(x) - trackLeft) / trackWidth)) + minValue;
}

int DragStartTo(int v, int rangeStart, int rangeEnd, int frameCount) {
    if (frameCount < 2) return rangeStart;
    if (v < 1) v = 1;
    // With the end at 50, a drag to 80 stops at 49. The last clamp matters when the end is 1,
    // where one below it would be 0.
    int start = v + 1 > rangeEnd ? rangeEnd - 1 : v;
    return start < 1 ? 1 : start;
}

int DragEndTo(int v, int rangeStart, int rangeEnd, int frameCount) {
    if (frameCount < 2) return rangeEnd;
    if (v > frameCount) v = frameCount;
    // The mirror case: with the start at 20, a drag to 5 stops at 21, and the result is then held
    // to the frame count.
    int end = v - 1 < rangeStart ? rangeStart + 1 : v;
    return end > frameCount ? frameCount : end;
}
