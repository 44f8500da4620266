// When a live camera counts as stopped and as sending again, as a table of looks.
#include "app/camera/frame_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Change = FrameWatch::Change;

TEST(FrameWatch, SaysOnceThatFramesStopAndOnceThatTheyCome) {
    struct Look {
        uint64_t now, lastFrame;
        Change change;
    };
    struct Case {
        const char* what;
        std::vector<Look> looks;
    };
    const Case cases[] = {
        {"a 30 fps camera that stops for 3 s and comes back",
         {{1000, 990, Change::None},
          {1033, 1023, Change::None},
          {2900, 1023, Change::None},
          {3023, 1023, Change::Stopped},
          {3500, 1023, Change::None},
          {4023, 4010, Change::Resumed},
          {4100, 4043, Change::None},
          {6043, 4043, Change::Stopped}}},
        {"a camera that never sends a frame after the start: it may be at the slowest rate",
         {{1500, 0, Change::None}, {6900, 0, Change::None}, {7000, 0, Change::Stopped}}},
        {"a camera whose one frame came: it may be at the slowest rate",
         {{1000, 990, Change::None}, {6990, 990, Change::None}, {7000, 990, Change::Stopped}}},
        {"a camera at one frame in five seconds is not stopped between its frames",
         {{1000, 1000, Change::None},
          {6000, 6000, Change::None},
          {11000, 11000, Change::None},
          {20000, 11000, Change::None},
          {26000, 11000, Change::Stopped}}},
        {"the silence a camera comes back from is no interval of its own",
         {{1100, 1100, Change::None},
          {1133, 1133, Change::None},
          {20000, 1133, Change::Stopped},
          {20010, 20000, Change::Resumed},
          {22000, 20000, Change::Stopped}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameWatch watch;
        EXPECT_EQ(watch.Look(900, 0), Change::None) << "not started";
        watch.Start(1000);
        for (const Look& l : c.looks) EXPECT_EQ(watch.Look(l.now, l.lastFrame), l.change) << "at " << l.now;
    }
}

// A camera at each rate the toolbar offers, and at one it was left at that nobody asked for, watched as the stream
// thread watches it (a look every 100 ms between its frames): never said silent while it sends at its rate, its
// first frame included, and said silent once when it stops, after three of
// its intervals and no sooner than 2 s.
TEST(FrameWatch, NoRateTheCameraIsAskedForIsTakenForASilence) {
    struct Case {
        const char* what;
        uint64_t askedMs;      // the rate asked for (0: none, the camera sends at a rate it was left at)
        uint64_t beforeMs;     // the camera's interval before the switch, for this long
        uint64_t intervalMs;   // then this interval
    };
    const Case cases[] = {
        {"30 fps", 33, 0, 33},
        {"15 fps", 66, 0, 66},
        {"7.5 fps", 133, 0, 133},
        {"1 fps", 1000, 0, 1000},
        {"1 frame / 2 s", 2000, 0, 2000},
        {"1 frame / 3 s", 3000, 0, 3000},
        {"1 frame / 4 s", 4000, 0, 4000},
        {"1 frame / 5 s", 5000, 0, 5000},
        {"30 fps switched to 1 frame / 5 s", 5000, 3000, 5000},
        {"1 frame / 5 s that nobody asked for", 0, 0, 5000},
        {"1 frame / 5 s while 30 fps was asked for (a camera left at a slow rate)", 33, 0, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameWatch watch;
        watch.Start(1000);
        int stopped = 0, resumed = 0;
        // The first frame comes one of the camera's intervals after the start.
        uint64_t lastFrame = 0, lastGap = 0, next = 1000 + (c.beforeMs ? 33 : c.intervalMs), now = 1000;
        // A minute of frames; the camera's own clock is a few ms late now and then.
        for (int frame = 0; next < 61000; ++frame) {
            for (; now < next; now += 100) {
                const FrameWatch::Change change = watch.Look(now, lastFrame, c.askedMs);
                stopped += change == FrameWatch::Change::Stopped;
                resumed += change == FrameWatch::Change::Resumed;
            }
            if (lastFrame) lastGap = next - lastFrame;
            lastFrame = next;
            const uint64_t interval = next < 1033 + c.beforeMs ? 33 : c.intervalMs;
            next += interval + (frame % 3 == 0 ? interval / 20 : 0);
        }
        EXPECT_EQ(stopped, 0) << "said silent while it sends";
        EXPECT_EQ(resumed, 0);

        // It stops: said once, three of its intervals (at least 2 s) after its last frame.
        const uint64_t limit = std::max<uint64_t>(2000, 3 * std::max(lastGap, c.askedMs));
        uint64_t saidAt = 0;
        for (; now < lastFrame + limit + 10000; now += 100) {
            if (watch.Look(now, lastFrame, c.askedMs) != FrameWatch::Change::Stopped) continue;
            EXPECT_EQ(saidAt, 0u) << "said twice";
            saidAt = now;
        }
        ASSERT_NE(saidAt, 0u) << "its silence was never said";
        EXPECT_GE(saidAt - lastFrame, limit);
        EXPECT_LT(saidAt - lastFrame, limit + 100);
    }
}

TEST(FrameWatch, AStartWhileWatchingKeepsWhatWasSaid) {
    FrameWatch watch;
    watch.Start(1000);
    EXPECT_EQ(watch.Look(7000, 0), Change::Stopped);
    watch.Start(7100);  // the stream restarted for a new frame rate
    EXPECT_EQ(watch.Look(7200, 0), Change::None);
    EXPECT_EQ(watch.Look(7300, 7250), Change::Resumed);
    watch.Stop();
    EXPECT_FALSE(watch.Running());
    EXPECT_EQ(watch.Look(9000, 3250), Change::None);
}

}  // namespace
