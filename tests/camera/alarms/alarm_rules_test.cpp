// The alarms' pure rules as tables: condition types, trends, the combination, the week mask and tick wrap.
#include "app/camera/alarm_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Types 0 and 1 include their limit, and type 2 includes both ends. Type 3 excludes both ends and
// takes the upper limit first: 45 lies between 50 and 40, but with 40 and 50 no value can satisfy
// it. Unknown types never hold, even for a value well inside the limits.
TEST(AlarmRules, ConditionTypes) {
    struct Case {
        const char* name;
        int type;
        float v, t1, t2;
        bool holds;
    };
    const Case cases[] = {
        {"0 above", 0, 50.0f, 50.0f, 0.0f, true},       {"0 below", 0, 49.9f, 50.0f, 0.0f, false},
        {"1 below", 1, 50.0f, 50.0f, 0.0f, true},       {"1 above", 1, 50.1f, 50.0f, 0.0f, false},
        {"2 inside low", 2, 40.0f, 40.0f, 50.0f, true}, {"2 inside high", 2, 50.0f, 40.0f, 50.0f, true},
        {"2 outside", 2, 50.1f, 40.0f, 50.0f, false},   {"3 between", 3, 45.0f, 50.0f, 40.0f, true},
        {"3 edge", 3, 50.0f, 50.0f, 40.0f, false},      {"3 reversed never", 3, 45.0f, 40.0f, 50.0f, false},
        {"9 never", 9, 45.0f, 0.0f, 100.0f, false},     {"-1 never", -1, 45.0f, 0.0f, 100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Types 0 to 3 need no history; the counter and the trend length of 5 are passed only
        // because the signature asks for them.
        int32_t counter = 0;
        EXPECT_EQ(ConditionHolds(c.type, c.v, c.t1, c.t2, 5, counter, true), c.holds);
    }
}

// Each frame is compared with the limit of 50, not with the frame before it, and 50 itself counts
// for both directions. In "one miss" the 49 comes after four good frames and discards them, so 54
// to 58 have to make up a full five and only the last one holds.
TEST(AlarmRules, TrendHoldsFromTheFifthFrameInARowAndOneMissResets) {
    struct Case {
        const char* name;
        int type;
        std::vector<float> values;
        std::vector<bool> holds;
    };
    const Case cases[] = {
        {"rising", 4, {50, 51, 52, 53, 54, 55}, {false, false, false, false, true, true}},
        {"one miss", 4, {50, 51, 52, 53, 49, 54, 55, 56, 57, 58}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"falling", 5, {50, 49, 48, 47, 46}, {false, false, false, false, true}},
        {"falling miss", 5, {50, 49, 48, 47, 51, 46}, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ConditionHolds keeps the run length in this variable, so one counter must live through
        // all frames of a case and start at 0 for the next.
        int32_t counter = 0;
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(ConditionHolds(c.type, c.values[i], 50.0f, 0.0f, 5, counter, true), c.holds[i]) << "frame " << i;
    }
}

// Judgements of a picture that is no new frame (a paused recording, a stopped camera, a setting changed) neither
// count toward a trend nor end one that holds; a value off the side still breaks it.
TEST(AlarmRules, ATrendCountsNewFramesOnly) {
    struct Look {
        float v;
        bool newFrame;
        bool holds;
    };
    struct Case {
        const char* name;
        std::vector<Look> looks;
    };
    // Only looks flagged as new frames advance the count. In the last case these are looks 0, 2,
    // 4, 5 and 6, so the fifth comes at look 6, although seven looks read 60.
    const Case cases[] = {
        {"one hot frame looked at again and again",
         {{60, true, false}, {60, false, false}, {60, false, false}, {60, false, false}, {60, false, false},
          {60, false, false}, {60, false, false}}},
        {"a trend that holds keeps holding while its last frame stands",
         {{60, true, false}, {60, true, false}, {60, true, false}, {60, true, false}, {60, true, true},
          {60, false, true}, {60, false, true}}},
        {"a look that reads below ends it (a ROI moved off the heat)",
         {{60, true, false}, {60, true, false}, {60, true, false}, {40, false, false}, {60, true, false}}},
        {"the count goes on with the next frames",
         {{60, true, false}, {60, false, false}, {60, true, false}, {60, false, false}, {60, true, false},
          {60, true, false}, {60, true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t counter = 0;
        for (size_t i = 0; i < c.looks.size(); ++i)
            EXPECT_EQ(ConditionHolds(4, c.looks[i].v, 50.0f, 0.0f, 5, counter, c.looks[i].newFrame), c.looks[i].holds)
                << "look " << i;
    }
}

// Three different values show which field was picked: 0 is the mean, 1 the minimum, 2 the maximum.
// Any other target reads as 0.0 rather than failing, so a condition on it is still judged, against
// zero.
TEST(AlarmRules, TargetValue) {
    EngineROIStatistics s{};
    s.min = 1.0f;
    s.max = 3.0f;
    s.mean = 2.0f;
    EXPECT_EQ(AlarmTargetValue(s, 0), 2.0f);
    EXPECT_EQ(AlarmTargetValue(s, 1), 1.0f);
    EXPECT_EQ(AlarmTargetValue(s, 2), 3.0f);
    EXPECT_EQ(AlarmTargetValue(s, 3), 0.0f);
    EXPECT_EQ(AlarmTargetValue(s, -1), 0.0f);
}

// Condition 1 is the gate: with it disabled nothing holds, whatever condition 2 says. With
// condition 2 disabled its result and the operator are both ignored, which is why operator 7
// passes there but fails once both conditions are enabled.
TEST(AlarmRules, Combination) {
    struct Case {
        const char* name;
        bool e1, r1, e2, r2;
        int op;
        bool result;
    };
    const Case cases[] = {
        {"1 disabled, 2 holds", false, true, true, true, 1, false},
        {"1 alone holds", true, true, false, false, 0, true},
        {"1 alone fails", true, false, false, true, 1, false},
        {"AND both", true, true, true, true, 0, true},
        {"AND one", true, true, true, false, 0, false},
        {"OR one", true, false, true, true, 1, true},
        {"OR none", true, false, true, false, 1, false},
        {"op 7 both", true, true, true, true, 7, false},
        {"op 7, 2 disabled", true, true, false, false, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CombineConditions(c.e1, c.r1, c.e2, c.r2, c.op), c.result);
    }
}

// Days run from 0 for Sunday and day d is looked up in bit d + 1, so 254, with bits 1 to 7 set,
// allows the whole week.
TEST(AlarmRules, WeekMask) {
    for (int d = 0; d < 7; ++d) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(WeekMaskAllows(254, d));
        EXPECT_EQ(WeekMaskAllows(2, d), d == 0) << "2 is Sunday only";
        EXPECT_FALSE(WeekMaskAllows(1, d)) << "bit 0 names no day";
    }
    EXPECT_FALSE(WeekMaskAllows(254, -1)) << "an unconvertible time asks bit 31";
    // Day -1 falls on the sign bit, which 254 leaves clear. The cast is needed because the mask is
    // a signed 32-bit value.
    EXPECT_TRUE(WeekMaskAllows(int32_t(0x80000000u), -1));
}

// The limit itself is not enough: 1000 fails and 1001 passes. Across the wrap, 0x100 minus
// 0xFFFFFF00 is 512 in unsigned arithmetic, so adding 1000 - 512 gives exactly 1000 and adding
// 1000 - 511 gives 1001. Comparing the two ticks directly would put now before start.
TEST(AlarmRules, TicksCompareByUnsignedDifference) {
    struct Case {
        uint32_t now, start;
        bool more;
    };
    const Case cases[] = {
        {1000, 0, false},
        {1001, 0, true},
        {0x00000100, 0xFFFFFF00, false},
        {0x00000100 + 1000 - 512, 0xFFFFFF00, false},
        {0x00000100 + 1000 - 511, 0xFFFFFF00, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " - " << c.start);
        EXPECT_EQ(MoreThanElapsed(c.now, c.start, 1000), c.more);
    }
}

}  // namespace
