// When a live camera counts as stopped and as sending again, as a table of looks.
#include "app/camera/frame_watch.h"

#include <gtest/gtest.h>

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
        {"a camera that never sends a frame after the start", {{1500, 0, Change::None}, {3000, 0, Change::Stopped}}},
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

TEST(FrameWatch, AStartWhileWatchingKeepsWhatWasSaid) {
    FrameWatch watch;
    watch.Start(1000);
    EXPECT_EQ(watch.Look(3000, 0), Change::Stopped);
    watch.Start(3100);  // the stream restarted for a new frame rate
    EXPECT_EQ(watch.Look(3200, 0), Change::None);
    EXPECT_EQ(watch.Look(3300, 3250), Change::Resumed);
    watch.Stop();
    EXPECT_FALSE(watch.Running());
    EXPECT_EQ(watch.Look(9000, 3250), Change::None);
}

}  // namespace
