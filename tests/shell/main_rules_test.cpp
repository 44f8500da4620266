#include "app/shell/main_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MainRules, SidePanesFollowFramesAtMostEveryHundredMilliseconds) {
    struct Case {
        DWORD start;
        std::vector<DWORD> frames;
        std::vector<DWORD> repaints;
    };
    const Case cases[] = {
        {0, {0, 50, 99, 101, 150, 202}, {101, 202}},
        // The tick count wraps after 49 days; the difference still counts right.
        {0xFFFFFFF0u, {0xFFFFFFFFu, 40, 84, 85, 100, 186}, {85, 186}},
    };
    for (const Case& c : cases) {
        DWORD last = c.start;
        std::vector<DWORD> repaints;
        for (DWORD t : c.frames)
            if (RepaintDue(t, last)) repaints.push_back(t);
        EXPECT_EQ(repaints, c.repaints) << c.start;
    }
}

// The side panes always end on the frame on show: a frame within 100 ms of the last refresh is owed one, made by
// the timer once the interval has passed, and never more than one refresh in 100 ms. Each case: frames published
// and timer calls at their ticks; the ticks at which the panes were refreshed, and the frame they showed last.
TEST(MainRules, SidePanesEndOnTheLastFrameAtMostTenTimesASecond) {
    struct Event {
        DWORD at;
        bool frame;  // else the timer
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<DWORD> refreshes;
    };
    const Case cases[] = {
        {"two frames 30 ms apart and then none", {{1000, true}, {1030, true}, {1101, false}}, {1000, 1101}},
        {"a timer that comes early waits", {{1000, true}, {1030, true}, {1090, false}, {1101, false}}, {1000, 1101}},
        {"a frame after the owed one was due is shown by itself",
         {{1000, true}, {1030, true}, {1150, true}, {1160, false}}, {1000, 1150}},
        {"30 fps: one refresh in each 100 ms, the last frame by the timer",
         {{1000, true}, {1033, true}, {1066, true}, {1100, true}, {1133, true}, {1166, true}, {1234, false}},
         {1000, 1133, 1234}},
        {"a timer with nothing owed refreshes nothing", {{1000, true}, {1200, false}}, {1000}},
        {"across the wrap of the tick count", {{0xFFFFFFF0u, true}, {20, true}, {85, false}}, {0xFFFFFFF0u, 85}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneRefresh refresh(c.events.front().at - 1000);
        std::vector<DWORD> refreshes;
        DWORD lastFrame = 0, shown = 0;
        for (const Event& e : c.events) {
            if (e.frame) lastFrame = e.at;
            const bool now = e.frame ? refresh.Frame(e.at) : refresh.TakeOwed(e.at);
            if (now) {
                refreshes.push_back(e.at);
                shown = lastFrame;
            }
        }
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(shown, lastFrame) << "the panes stay on an older frame";
        EXPECT_EQ(refresh.OwedInMs(c.events.back().at), PaneRefresh::kNothingOwed);
    }
}

TEST(MainRules, TheOwedRefreshIsDueWhenTheIntervalHasPassed) {
    PaneRefresh refresh(0);
    EXPECT_EQ(refresh.OwedInMs(500), PaneRefresh::kNothingOwed);
    ASSERT_TRUE(refresh.Frame(1000));
    EXPECT_EQ(refresh.OwedInMs(1010), PaneRefresh::kNothingOwed);
    ASSERT_FALSE(refresh.Frame(1030));
    EXPECT_EQ(refresh.OwedInMs(1030), 71u);
    EXPECT_EQ(refresh.OwedInMs(1100), 1u);
    EXPECT_EQ(refresh.OwedInMs(1101), 0u);
    EXPECT_EQ(refresh.OwedInMs(5000), 0u);
}

TEST(MainRules, ButtonsFollowTheSource) {
    // Toolbar: everything off without a source; a file allows no camera message, raw recording or alarm set-up.
    for (int id : {20000, 20001, 20002, 20003, 20009, 20014}) {
        EXPECT_FALSE(ToolbarButtonEnabled(id, false, false)) << id;
        EXPECT_TRUE(ToolbarButtonEnabled(id, true, false)) << id;
        const bool liveOnly = id == 20000 || id == 20001 || id == 20009;
        EXPECT_EQ(ToolbarButtonEnabled(id, true, true), !liveOnly) << id;
    }
    // Source bar: connect only without a source, disconnect only with one, the others untouched.
    EXPECT_EQ(SourceButtonEnabled(20018, false), 1);
    EXPECT_EQ(SourceButtonEnabled(20018, true), 0);
    EXPECT_EQ(SourceButtonEnabled(20019, false), 0);
    EXPECT_EQ(SourceButtonEnabled(20019, true), 1);
    EXPECT_EQ(SourceButtonEnabled(20015, true), -1);
    EXPECT_EQ(SourceButtonEnabled(20016, false), -1);
}

TEST(MainRules, IsothermMenuOffersABandWhileOneIsUnused) {
    EXPECT_TRUE(IsothermMenuHasRoom(0, 4));
    EXPECT_TRUE(IsothermMenuHasRoom(3, 4));
    EXPECT_FALSE(IsothermMenuHasRoom(4, 4));
}

}  // namespace
