#pragma once
// The time plot's arithmetic: which samples of a feed are on screen, where the
// navigator's thumb sits, what an x tick is labelled, and the window-size
// rule. Pure functions over plain values.
#include "app/foundation/value_types.h"

#include <cstdint>
#include <string>

constexpr int kTimePlotMinWindow = 10;
constexpr int kTimePlotMaxWindow = 5000;
constexpr int kTimePlotDefaultWindow = 50;
constexpr int kTimePlotLiveCapacity = 50000;

struct TimePlotGeometry {
    RectF title;
    RectF plot;
    RectF strip;
    RectF panelClosed;
    RectF panelOpen;
};
TimePlotGeometry TimePlotGeometryOf(int l, int t, int r, int b);

// The shown range [first, last] of sample indexes; hasData is false when at
// most one sample is available (only the empty axes are drawn then).
struct ShownRange {
    int first = -1;
    int last = -1;
    int window = 0;
    bool hasData = false;
};

struct LiveWindowInput {
    int feedFirst = 0;
    int feedLast = 0;
    int window = kTimePlotDefaultWindow;
    bool follow = true;
    int rememberedFirst = -1;  // first shown at the previous paint
    int64_t seriesCount = 0;   // every sample ever appended
    int64_t previousCount = 0;
};
ShownRange LiveWindow(const LiveWindowInput& in);

struct RecordingWindowInput {
    int feedFirst = 0;
    int feedLast = 0;
    int current = 0;
    int window = kTimePlotDefaultWindow;
    bool follow = true;
    int rememberedFirst = -1;
    int64_t seriesCount = 0;  // frames visited so far
    int frameCount = 0;       // frames of the recording
};
ShownRange RecordingWindow(const RecordingWindowInput& in);

// The navigator thumb over the strip for a shown range among `available` samples from feedFirst.
// In a recording the thumb is pinned to an end while the current frame is at that end of the window.
struct ThumbInput {
    RectF strip;
    int window = 0;
    int available = 0;
    int feedFirst = 0;
    int first = 0;
    int last = 0;
    bool recording = false;
    int current = -1;
};
RectF ThumbRect(const ThumbInput& in);
// The 6-px handles centred on the thumb's left and right edges.
RectF LeftHandleRect(const RectF& thumb);
RectF RightHandleRect(const RectF& thumb);

// The sample index under an x tick of the plot.
int TickSampleIndex(float x, const RectF& strip, int window, int first);
// Label mode 0 on a live series: the index counts from the first sample ever received.
int64_t LiveSampleNumber(int index, int64_t seriesCount);
// "%02d:%02d:%02d" of a span of days, rounded to the nearest second; hours are not folded into a day.
std::wstring ElapsedText(double days);
// "%H:%M:%S" of an OLE date.
std::wstring ClockText(double date);
// Linear time of an unvisited recording slot between the samples at F and L.
double InterpolatedTime(int index, int feedFirst, int feedLast, double timeFirst, double timeLast);

// The typed window size: a number clamped to 10..5000; anything unreadable gives 10.
int ParseWindowSize(const wchar_t* text);

// y of a value on the plot between lo and hi; an empty range puts it at mid-height.
float TimePlotY(const RectF& plot, float value, float lo, float hi);
// x of the k-th shown sample (k from 0) of a window of W samples.
float TimePlotX(const RectF& plot, int k, int window);

// The shown range a drag of the thumb to newLeft gives; the window size is kept.
ShownRange DragThumb(float newLeft, float thumbWidth, const RectF& strip, int feedFirst, int feedLast, int window);
// A handle dragged to a new edge: the thumb keeps between 10 and 5000 samples and stays on the strip.
int DragLeftHandle(float newLeft, const RectF& strip, int feedFirst, int available, int last);
int DragRightHandle(float newRight, const RectF& strip, int feedFirst, int available, int first);
