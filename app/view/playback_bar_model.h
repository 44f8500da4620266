#pragma once
// The pure rules of the playback bar: which button a mode lights, where the
// play-range handles sit on the slider's track, and what dragging them does.
#include "app/foundation/value_types.h"

// Transport buttons and the mode each one sets.
enum PlaybackControlId : int {
    kPlaybackPanel = 50000,
    kPlaybackSlider = 50001,
    kFirstButton = 50002,
    kStepBackButton = 50003,
    kPlayBackwardButton = 50004,
    kPauseButton = 50005,
    kPlayButton = 50006,
    kStepForwardButton = 50007,
    kLastButton = 50008,
    kLoopSwitch = 50009,
    kTimeLabel = 50010,
};

// The mode a transport button sets, 0 for any other id.
int ButtonToMode(int id);
// The one button whose border marks a mode: play backward, play, or pause for every other mode.
int ModeToActiveButton(int mode);

// x of a frame on the track; the track's left for a range with no width.
float RangeX(int value, float trackLeft, float trackWidth, int minValue, int maxValue);

struct RangeBoxes {
    RectF start;
    RectF end;
};
// The two handle boxes, 45 wide, beside their frames; boxes that would overlap are pushed apart around the
// middle of the overlap, each keeping its width.
RangeBoxes ComputeRangeBoxes(float trackLeft, float trackWidth, int minValue, int maxValue, int rangeStart,
                             int rangeEnd);
void PushApart(RectF& start, RectF& end);
// The marker under a handle's box that points at its frame (at track position x).
RectF RangeMarkerRect(float x, const RectF& box);
// A handle is its box and its marker, edges included: the marker is what points at the frame, and where a
// pointer reaches for the handle first.
bool OnRangeHandle(const RectF& box, float markerX, int x, int y);

// The nearest frame to a track position; the minimum when the track has no width or the range none.
int DragToValue(float x, float trackLeft, float trackWidth, int minValue, int maxValue);

// A start handle dragged to frame v: below the end and at least 1. A file of fewer than two frames has
// no range to change, so the start stays.
int DragStartTo(int v, int rangeStart, int rangeEnd, int frameCount);
// An end handle dragged to frame v: above the start and at most the frame count.
int DragEndTo(int v, int rangeStart, int rangeEnd, int frameCount);
