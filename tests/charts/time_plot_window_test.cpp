// The time plot's arithmetic: the shown window of a live or recorded feed, the navigator's thumb and
// handles, the tick labels and the window-size rule.
#include "app/charts/time_plot_window.h"

#include <gtest/gtest.h>

namespace {

struct Shown {
    int first, last;
    bool data;
};
void Expect(const ShownRange& r, Shown e) {
    EXPECT_EQ(r.first, e.first);
    EXPECT_EQ(r.last, e.last);
    EXPECT_EQ(r.hasData, e.data);
}

TEST(TimePlotWindow, LiveWindow) {
    struct Case {
        const char* name;
        LiveWindowInput in;
        Shown expect;
    };
    const Case cases[] = {
        {"following shows the newest", {0, 99, 50, true, -1, 100, 100}, {50, 99, true}},
        {"fewer samples than the window", {0, 29, 50, true, -1, 30, 30}, {0, 29, true}},
        {"one sample: no data", {0, 0, 50, true, -1, 1, 0}, {0, 0, false}},
        {"two samples: one line", {0, 1, 50, true, -1, 2, 1}, {0, 1, true}},
        {"not following keeps its place", {0, 499, 50, false, 100, 500, 499}, {100, 149, true}},
        {"list full: the same samples stay", {0, 49999, 50, false, 1000, 50010, 50000}, {990, 1039, true}},
        {"list full: gone, start at 0", {0, 49999, 50, false, 5, 50010, 50000}, {0, 49, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expect(LiveWindow(c.in), c.expect);
    }
}

TEST(TimePlotWindow, RecordingWindow) {
    struct Case {
        const char* name;
        RecordingWindowInput in;
        Shown expect;
    };
    const Case cases[] = {
        {"centred, even window", {0, 99, 10, 6, true, -1, 100, 100}, {8, 13, true}},
        {"centred, odd window", {0, 99, 10, 5, true, -1, 100, 100}, {8, 12, true}},
        {"centre near the start", {0, 99, 1, 6, true, -1, 100, 100}, {0, 5, true}},
        {"centre near the end", {0, 99, 98, 6, true, -1, 100, 100}, {94, 99, true}},
        {"played backwards from the end", {40, 99, 40, 6, true, -1, 60, 100}, {40, 45, true}},
        {"played forward, not all visited", {0, 40, 40, 6, true, -1, 41, 100}, {35, 40, true}},
        {"not following", {0, 99, 50, 10, false, 20, 100, 100}, {20, 29, true}},
        {"not following, short", {0, 5, 5, 10, false, 20, 6, 100}, {0, 5, true}},
        {"one frame", {7, 7, 7, 10, true, -1, 1, 100}, {7, 7, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expect(RecordingWindow(c.in), c.expect);
    }
}

TEST(TimePlotWindow, ThumbAndHandles) {
    const RectF strip(70, 195, 375, 204);  // 305 px
    // The window is all there is: the thumb is the strip.
    EXPECT_EQ(ThumbRect({strip, 50, 30, 0, 0, 29, false, -1}), strip);
    const RectF t = ThumbRect({strip, 50, 100, 0, 25, 74, false, -1});
    EXPECT_FLOAT_EQ(t.left, 70 + 25 * 3.05f);
    EXPECT_FLOAT_EQ(t.right - t.left, 152.5f);
    // In a recording the thumb is pinned to an end while the played frame is there.
    EXPECT_FLOAT_EQ(ThumbRect({strip, 50, 100, 0, 25, 74, true, 25}).left, 70.0f);
    EXPECT_FLOAT_EQ(ThumbRect({strip, 50, 100, 0, 25, 74, true, 74}).right, 375.0f);
    EXPECT_EQ(LeftHandleRect(t).right - LeftHandleRect(t).left, 6.0f);
    EXPECT_FLOAT_EQ(RightHandleRect(t).left, t.right - 3.0f);
}

TEST(TimePlotWindow, Drags) {
    const RectF strip(0, 0, 1000, 10);
    // The thumb pulled past either end stops there.
    Expect(DragThumb(-20, 100, strip, 0, 999, 100), {0, 99, true});
    Expect(DragThumb(950, 100, strip, 0, 999, 100), {900, 999, true});
    Expect(DragThumb(500, 100, strip, 0, 999, 100), {499, 598, true});
    // Handles keep at least 10 samples and stay on the strip.
    EXPECT_EQ(DragLeftHandle(-50, strip, 0, 1000, 500), 0);
    EXPECT_EQ(DragLeftHandle(499, strip, 0, 1000, 500), 489);  // the thumb keeps 10 samples of width
    EXPECT_EQ(DragRightHandle(5000, strip, 0, 1000, 100), 999);
    EXPECT_EQ(DragRightHandle(101, strip, 0, 1000, 100), 109);
}

TEST(TimePlotWindow, Labels) {
    const RectF strip(70, 195, 370, 204);  // 300 px
    EXPECT_EQ(TickSampleIndex(70, strip, 51, 100), 100);
    EXPECT_EQ(TickSampleIndex(370, strip, 51, 100), 150);
    EXPECT_EQ(LiveSampleNumber(0, 49999), 0);
    EXPECT_EQ(LiveSampleNumber(0, 50123), 123);  // counts from the first sample ever received
    EXPECT_EQ(LiveSampleNumber(7, 300), 7);
    EXPECT_EQ(ElapsedText(0.0), L"00:00:00");
    EXPECT_EQ(ElapsedText((3600.0 + 62.4) / 86400.0), L"01:01:02");
    EXPECT_EQ(ElapsedText(1.5), L"36:00:00");  // a day and a half: hours not folded into a day
    EXPECT_EQ(ClockText(45000.5 + 1.0 / 86400.0), L"12:00:01");
    EXPECT_DOUBLE_EQ(InterpolatedTime(5, 0, 10, 100.0, 200.0), 150.0);
    EXPECT_DOUBLE_EQ(InterpolatedTime(5, 3, 3, 100.0, 200.0), 100.0);
}

TEST(TimePlotWindow, WindowSizeIsClampedToItsRange) {
    struct Case {
        const wchar_t* text;
        int size;
    };
    const Case cases[] = {{L"3", 10},    {L"99999", 5000}, {L"", 10},   {L"abc", 10},
                          {L"250", 250}, {L" 42", 42},     {L"-7", 10}, {L"99999999999999999999", 5000}};
    for (const Case& c : cases) EXPECT_EQ(ParseWindowSize(c.text), c.size) << c.text;
}

TEST(TimePlotWindow, PlotMapping) {
    const RectF plot(70, 60, 375, 190);
    EXPECT_FLOAT_EQ(TimePlotY(plot, 30, 20, 40), 125.0f);
    EXPECT_FLOAT_EQ(TimePlotY(plot, 30, 30, 30), 125.0f);  // a flat series: centred
    EXPECT_FLOAT_EQ(TimePlotX(plot, 0, 50), 70.0f);
    EXPECT_FLOAT_EQ(TimePlotX(plot, 49, 50), 375.0f);
}

}  // namespace
