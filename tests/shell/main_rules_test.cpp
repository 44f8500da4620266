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
