// The alarm state machine through the clock seam: threshold, delay and interval, across the tick wrap; what
// a condition may judge; the one-frame lag of the pipeline.
#include "alarm_fakes.h"
#include "testkit/camera_access.h"

namespace {

class AlarmTiming : public AlarmTest {};

TEST_F(AlarmTiming, ThresholdDelayAndIntervalAcrossTheTickWrap) {
    for (uint32_t t0 : {100000u, 0xFFFFFE00u}) {
        SCOPED_TRACE(testing::Message() << "t0 = " << t0);
        alarms = nullptr;
        AlarmClock clock;
        clock.tick = [this] { return tick; };
        alarms = std::make_unique<CameraAlarms>(
            cam, outputs, [](int) { return std::make_unique<FakeSound>(); }, clock);
        owner.Clear();
        Configure(0);
        const AlarmRuntime& st = alarms->Runtime(0);
        struct Step {
            uint32_t at;
            bool hot;
            int pending, raised;
            size_t raisedPosts, clearedPosts;
        };
        const Step steps[] = {
            {0, true, 1, 0, 0, 0},                                // first holding pass: pending
            {1000, true, 1, 0, 0, 0},                             // exactly the threshold: not yet
            {1001, true, 1, 1, 1, 0},                             // past it: raised, (4, 0)
            {1500, true, 1, 1, 1, 0},                             // still holding: the delay starts again
            {2000, false, 1, 1, 1, 0},                            // 500 ms without: still raised
            {2500, false, 1, 1, 1, 0},                            // exactly the delay
            {2501, false, 0, 0, 1, 1},                            // past it: cleared, (5, 0), interval from now
            {3000, true, 0, 0, 1, 1},                             // within the interval: may not raise
            {3502, true, 1, 0, 1, 1},                             // past the interval: pending again
            {4502, true, 1, 0, 1, 1},  {4503, true, 1, 1, 2, 1},  // raised again
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << "at t0 + " << s.at);
            s.hot ? Hot() : Cold();
            EvalAt(t0 + s.at);
            EXPECT_EQ(st.pending, s.pending);
            EXPECT_EQ(st.raised, s.raised);
            EXPECT_EQ(Raised().size(), s.raisedPosts);
            EXPECT_EQ(Cleared().size(), s.clearedPosts);
        }
        EXPECT_EQ(Raised(), (std::vector<LPARAM>{0, 0}));
        alarms->ResetAll();
        owner.Clear();
    }
}

TEST_F(AlarmTiming, PendingFallsBackAtTheFirstPassThatDoesNotHold) {
    Configure(1);
    Hot();
    EvalAt(tick);
    EXPECT_EQ(alarms->Runtime(1).pending, 1);
    Cold();
    EvalAt(tick + 999);
    EXPECT_EQ(alarms->Runtime(1).pending, 0);
    Hot();
    EvalAt(tick + 999);
    EXPECT_EQ(alarms->Runtime(1).raised, 0) << "the threshold starts again";
    EvalAt(tick + 1001);
    EXPECT_EQ(alarms->Runtime(1).raised, 1);
    EXPECT_EQ(Raised(), std::vector<LPARAM>{1});
}

TEST_F(AlarmTiming, ConditionsTableThroughTheCamera) {
    struct Case {
        const char* name;
        int target, type;
        float t1, t2;
        bool holds;
    };
    // ROI 0: min 20, max 60, mean 40.
    const Case cases[] = {
        {"max >= 50", 2, 0, 50.0f, 0.0f, true},
        {"min >= 50", 1, 0, 50.0f, 0.0f, false},
        {"mean <= 40", 0, 1, 40.0f, 0.0f, true},
        {"mean in 30..39", 0, 2, 30.0f, 39.0f, false},
        {"min in 30 > v > 10", 1, 3, 30.0f, 10.0f, true},
        {"target 7 is 0.0 >= 0", 7, 0, 0.0f, 0.0f, true},
        {"target 7 is 0.0 >= 1", 7, 0, 1.0f, 0.0f, false},
        {"type 9", 2, 9, 0.0f, 0.0f, false},
    };
    Hot();
    AlarmSlot& a = Configure(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.conditions[0].target = c.target;
        a.conditions[0].type = c.type;
        a.conditions[0].temp1 = c.t1;
        a.conditions[0].temp2 = c.t2;
        EXPECT_EQ(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true), c.holds);
    }
}

TEST_F(AlarmTiming, OnlyStatisticsMeasuredThisFrameAreJudged) {
    struct Case {
        const char* name;
        int roi;
        bool enabled;
        int count;
        bool engine;
        bool holds;
    };
    const Case cases[] = {
        {"measured", 3, true, 100, true, true},       {"ROI -1", -1, true, 100, true, false},
        {"ROI 20", 20, true, 100, true, false},       {"ROI disabled", 3, false, 100, true, false},
        {"nothing counted", 3, true, 0, true, false}, {"no engine object", 3, true, 100, false, false},
    };
    AlarmSlot& a = Configure(0);
    a.conditions[0].type = 1;  // v <= 50: what zeroed statistics would satisfy
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.conditions[0].roiIndex = c.roi;
        ThermalCameraTestAccess::ROI(cam, 3).record.config.enabled = c.enabled ? 1 : 0;
        SetStats(3, 0.0f, 0.0f, 0.0f, c.count);
        QVAPI_OBJECT engine = c.engine ? nullptr : cam.m_engine.exchange(nullptr);
        EXPECT_EQ(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true), c.holds);
        if (engine) cam.m_engine = engine;
    }
    ThermalCameraTestAccess::ROI(cam, 3).record.config.enabled = 1;
}

TEST_F(AlarmTiming, CombinationThroughTheCamera) {
    AlarmSlot& a = Configure(0);
    a.conditions[1] = a.conditions[0];
    a.conditions[1].roiIndex = 4;
    Hot(0);
    Cold(4);
    a.combineOperator = 0;
    EXPECT_FALSE(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true)) << "AND with one";
    a.combineOperator = 1;
    EXPECT_TRUE(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true)) << "OR with one";
    a.combineOperator = 7;
    Hot(4);
    EXPECT_FALSE(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true)) << "operator 7 never holds with condition 2 enabled";
    a.conditions[1].enabled = 0;
    EXPECT_TRUE(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true)) << "condition 2 disabled: condition 1 alone";
    a.conditions[0].enabled = 0;
    a.conditions[1].enabled = 1;
    EXPECT_FALSE(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true)) << "condition 1 disabled: never";
}

TEST_F(AlarmTiming, WeekScheduleGatesByTheLocalDay) {
    AlarmSlot& a = Configure(0);
    Hot();
    a.schedule.useSchedule = 1;
    // 2024-01-07 is a Sunday.
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE(day);
        localNow = COleDateTime(2024, 1, 7 + day, 10, 0, 0);
        a.schedule.weekMask = 254;
        EXPECT_TRUE(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true));
        a.schedule.weekMask = 2;
        EXPECT_EQ(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true), day == 0);
    }
    localNow.SetStatus(COleDateTime::invalid);
    a.schedule.weekMask = 254;
    EXPECT_FALSE(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true)) << "an unconvertible time asks bit 31";
    a.schedule.weekMask = int32_t(0x80000000u);
    EXPECT_TRUE(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true));
    a.schedule.useSchedule = 0;
    a.schedule.weekMask = 0;
    EXPECT_TRUE(alarms->Evaluate(0, ThermalCameraTestAccess::Slot(cam, 0), true)) << "without the schedule the mask is not read";
}

TEST_F(AlarmTiming, NothingIsEvaluatedBeforeTheFirstPublishedSlot) {
    Configure(0);
    Hot();
    ThermalCameraTestAccess::Published(cam).store(nullptr);
    EvalAt(tick);
    EvalAt(tick + 5000);
    EXPECT_EQ(alarms->Runtime(0).pending, 0);
    EXPECT_TRUE(Raised().empty());
}

// The hooks as the camera calls them; the rest of CameraHooks does nothing.
struct AlarmHooks : CameraHooks {
    explicit AlarmHooks(CameraAlarms& a) : alarms(a) {}
    void EvaluateAlarms(bool newFrame) override { alarms.EvaluateAlarms(newFrame); }
    void DriveDigitalOutputs() override { alarms.DriveDigitalOutputs(); }
    CameraAlarms& alarms;
};

// Each frame is judged by the pass that publishes it: there may be no later pass on it (a paused recording, the
// last frame a camera sent).
TEST_F(AlarmTiming, ThePipelineJudgesTheFrameItPublishes) {
    for (int i = 1; i < kROISlotCount; ++i) ThermalCameraTestAccess::ROI(cam, i).record.config.enabled = 0;
    ThermalCameraTestAccess::Published(cam).store(nullptr);
    AlarmHooks hooks(*alarms);
    cam.SetHooks(&hooks);
    Configure(0);  // max >= 50; raw 12000 is about 96.7 degrees, raw 5000 about 15
    PutRawFrame(12000, 1);
    cam.ProcessFrame();
    EXPECT_EQ(alarms->Runtime(0).pending, 1) << "the hot frame's own pass judged it";
    PutRawFrame(5000, 2);
    cam.ProcessFrame();
    EXPECT_EQ(alarms->Runtime(0).pending, 0) << "the cold frame's own pass judged it";
    cam.SetHooks(nullptr);
}

// A frame that stays on show (a camera that stopped sending, a paused recording) is judged on by the passes that
// find nothing new: an alarm its frame meets is raised once the threshold has passed, with no new frame.
TEST_F(AlarmTiming, AnAlarmIsRaisedOnAPictureThatStands) {
    for (int i = 1; i < kROISlotCount; ++i) ThermalCameraTestAccess::ROI(cam, i).record.config.enabled = 0;
    ThermalCameraTestAccess::Published(cam).store(nullptr);
    AlarmHooks hooks(*alarms);
    cam.SetHooks(&hooks);
    Configure(0);
    tick = 200000;
    PutRawFrame(12000, 1);
    cam.ProcessFrame();
    owner.Pump();
    ASSERT_EQ(alarms->Runtime(0).pending, 1);
    for (uint32_t at : {500u, 1000u, 1001u, 1200u}) {
        tick = 200000 + at;
        cam.ProcessFrame();  // nothing new: the latest raw frame is the one on show
    }
    owner.Pump();
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load()->frameNumber, 1u) << "a new frame was computed";
    EXPECT_EQ(alarms->Runtime(0).raised, 1);
    EXPECT_EQ(Raised(), std::vector<LPARAM>{0});
    cam.SetHooks(nullptr);
}

// A trend counts frames in a row: the looks at a picture that stands keep the alarm's clocks running but add
// nothing to it. One hot frame looked at for 3 s raises nothing; five hot frames in a row do.
TEST_F(AlarmTiming, ATrendCountsFramesNotLooks) {
    for (int i = 1; i < kROISlotCount; ++i) ThermalCameraTestAccess::ROI(cam, i).record.config.enabled = 0;
    ThermalCameraTestAccess::Published(cam).store(nullptr);
    AlarmHooks hooks(*alarms);
    cam.SetHooks(&hooks);
    AlarmCondition& trend = Configure(0).conditions[0];
    trend.type = 4;  // max >= 50 in 5 frames in a row
    trend.trendCount = 5;
    tick = 300000;
    uint32_t frame = 0;
    auto look = [&](uint32_t ms) {
        for (uint32_t at = 0; at < ms; at += 100) {
            tick += 100;
            cam.ProcessFrame();  // nothing new: the latest raw frame is the one on show
        }
        owner.Pump();
    };
    PutRawFrame(12000, ++frame);
    cam.ProcessFrame();
    look(3000);
    EXPECT_EQ(alarms->Runtime(0).pending, 0) << "the looks at one hot frame counted as frames";
    EXPECT_TRUE(Raised().empty());

    PutRawFrame(5000, ++frame);  // cold: the trend starts again
    cam.ProcessFrame();
    for (int hot = 1; hot <= 5; ++hot) {
        tick += 100;
        PutRawFrame(12000, ++frame);
        cam.ProcessFrame();
        EXPECT_EQ(alarms->Runtime(0).pending, hot == 5 ? 1 : 0) << "after hot frame " << hot;
    }
    look(1200);  // past the threshold on the last frame, which still meets the trend
    EXPECT_EQ(Raised(), std::vector<LPARAM>{0});
    cam.SetHooks(nullptr);
}

}  // namespace
