// The output job list through fake writers: names, matching, consumer bits, one-shot and periodic jobs, the
// wait for a new frame, stop-and-notify, and Close never hanging on a job that waits for a frame.
#include "outputs_env.h"

#include "app/foundation/thread_pool.h"
#include "testkit/camera_access.h"

namespace {

// Runs the camera's output job list against fake writers that note each call in a shared log, so a
// test can compare a job's whole life (open, write, finish, destroy) with what it expects. A test
// publishes a frame number, starts a job, and then polls, because the job does its work on a
// thread of its own. The interval is set in the process-wide EnvironmentMan and the fake's delays
// and failures in the fixture's script, both before the job starts. Tests that read the log as a
// whole first wait until the job has left the list, so that no entry is still to come.
class OutputJobs : public OutputsTest {
protected:
    void SetUp() override {
        OutputsTest::SetUp();
        OutputServices services;
        // The factory gives away a bare pointer that the fixture never deletes; the tests rely on
        // a "destroy" entry once the job has ended.
        services.writers = [this](const OutputJob& job) -> OutputBase* { return new FakeWriter(log, script, job); };
        services.sounds = [](int) -> std::unique_ptr<IAlarmSound> { return nullptr; };
        outputs = std::make_unique<CameraOutputs>(cam, services);
        cam.SetHooks(outputs.get());
    }
    void TearDown() override {
        // The camera was given a bare pointer to the outputs, so it is unhooked before they are
        // destroyed; the base teardown runs last, with no hook left to call.
        cam.SetHooks(nullptr);
        outputs.reset();
        OutputsTest::TearDown();
    }
    OutputJobList& Jobs() { return outputs->Jobs(); }
    // True once the whole list is empty, not just this job, so it suits only the last job running.
    // The "destroy" count covers the log since its last Clear: a test that starts jobs in a loop
    // must clear the log each round, or an earlier round's entry would satisfy it.
    bool Gone(uint64_t serial) {
        return WaitFor([&] { return Jobs().Count() == 0 && log.Count("destroy") > 0; }) && !Jobs().IsRunning(serial);
    }

    WriterLog log;
    FakeWriterScript script;
    // Declared after log and script, which its writer factory refers to, so that it is also the
    // first of the three to be destroyed.
    std::unique_ptr<CameraOutputs> outputs;
};

TEST(OutputTypeNames, Table) {
    // The position is the type's number, 3 being ISO_CSV, so a type inserted in the middle shifts
    // the names after it. Numbers just outside the table, 11 and -1, give an empty string rather
    // than a null pointer.
    const wchar_t* names[] = {L"IMAGE", L"CSV",       L"STAT_CSV", L"ISO_CSV",      L"ROI_CSV",    L"RECORDING",
                              L"AVI",   L"ALM_IMAGE", L"ALM_CSV",  L"ALM_STAT_CSV", L"ALM_ROI_CSV"};
    for (int t = 0; t < 11; ++t) EXPECT_STREQ(OutputTypeName(t), names[t]) << t;
    EXPECT_STREQ(OutputTypeName(11), L"");
    EXPECT_STREQ(OutputTypeName(-1), L"");
}

TEST_F(OutputJobs, OneShotImageWritesOnceAndLeaves) {
    Publish(1);
    LogCapture::Clear();
    // The second argument is 0 for a single write and 1 for writes that repeat until a stop; the
    // ROI and the alarm follow, -1 meaning none. A serial of 0 means that no job was started.
    const uint64_t serial = outputs->StartOutput(OutputType::IMAGE, 0, -1, -1, L"");
    ASSERT_NE(serial, 0u);
    ASSERT_TRUE(Gone(serial));
    EXPECT_EQ(log.Calls(), (std::vector<std::string>{"open", "write", "finish", "destroy"}));
    // Nobody called Stop here: a one-shot job leaves through the same stop signal as a stopped
    // one, and logs it once.
    EXPECT_EQ(LogCapture::Count(L"[ IMAGE R(-1) A(-1) outputThread ] stop signal. break!"), 1u);
    EXPECT_TRUE(LogCapture::Has(L"[ IMAGE R(-1) A(-1) outputThread ] ThreadClose ------------- EEEEE"));
    EXPECT_TRUE(LogCapture::Has(L"seq : 1"));
}

TEST_F(OutputJobs, AJobBeforeTheFirstFrameStartsFromFrameZero) {
    LogCapture::Clear();
    // An IMAGE job does not wait for a new frame, so it writes even though nothing was published.
    const uint64_t serial = outputs->StartOutput(OutputType::IMAGE, 0, -1, -1, L"");
    ASSERT_TRUE(Gone(serial));
    EXPECT_TRUE(LogCapture::Has(L"seq : 0"));
    EXPECT_EQ(log.Count("write"), 1u);
}

TEST_F(OutputJobs, ThreadNameCarriesTypeROIAndAlarm) {
    Publish(1);
    EnvironmentMan::GetInstance().OUTPUT_INTERVAL = 20;
    LogCapture::Clear();
    const uint64_t serial = outputs->StartOutput(OutputType::ROI_CSV, 1, 3, -1, L"");
    // ROI_CSV takes frame 1, current at its start, as already seen; without this second frame the
    // wait below would run out.
    Publish(2);
    ASSERT_TRUE(WaitFor([&] { return log.Count("write") >= 1; }));
    ASSERT_TRUE(Jobs().Stop(serial));
    ASSERT_TRUE(Gone(serial));
    EXPECT_TRUE(LogCapture::Has(L"[ ROI_CSV R(3) A(-1) outputThread ] stop signal. break!"));
}

// The gaps between write starts, as the job logged them; their median stands up to a stall of a loaded machine.
ULONGLONG MedianStartGap(const std::vector<ULONGLONG>& starts) {
    std::vector<ULONGLONG> gaps;
    for (size_t i = 1; i < starts.size(); ++i) gaps.push_back(starts[i] - starts[i - 1]);
    // Fewer than two starts give 0, which would pass any upper limit, so callers first wait for
    // enough writes.
    if (gaps.empty()) return 0;
    std::sort(gaps.begin(), gaps.end());
    // With an even count this is the upper of the two middle gaps: for 100, 100, 101, 101, 102,
    // 400 it takes index 3, which is 101, and the stalled 400 has no effect.
    return gaps[gaps.size() / 2];
}

TEST_F(OutputJobs, PeriodicWritesStartToStart) {
    // A write of 80 ms every 100 ms: counted start to start the writes begin 100 ms apart, counted from the
    // end of each write they would begin 180 ms apart.
    Publish(1);
    EnvironmentMan::GetInstance().OUTPUT_INTERVAL = 100;
    script.writeMs = 80;
    const uint64_t serial = outputs->StartOutput(OutputType::IMAGE, 1, -1, -1, L"");
    ASSERT_TRUE(WaitFor([&] { return log.Count("write") >= 7; }));
    Jobs().Stop(serial);
    ASSERT_TRUE(Gone(serial));
    std::vector<ULONGLONG> starts;
    for (const auto& e : log.Entries())
        if (e.what == "write") starts.push_back(e.at);
    // Each single gap has to reach 90 ms, so a late write may not be made up for by a quick one
    // after it. Only the median has an upper limit, 140, halfway between the 100 ms and 180 ms
    // cases.
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 90u) << "write " << i;
    EXPECT_LT(MedianStartGap(starts), 140u) << "the write's own 80 ms are inside the interval";
}

TEST_F(OutputJobs, AWriteLongerThanTheIntervalIsFollowedAtOnce) {
    // A write of 200 ms every 100 ms: the next begins as this one ends, not a further interval later (300 ms).
    Publish(1);
    EnvironmentMan::GetInstance().OUTPUT_INTERVAL = 100;
    script.writeMs = 200;
    const uint64_t serial = outputs->StartOutput(OutputType::IMAGE, 1, -1, -1, L"");
    ASSERT_TRUE(WaitFor([&] { return log.Count("write") >= 5; }));
    Jobs().Stop(serial);
    ASSERT_TRUE(Gone(serial));
    std::vector<ULONGLONG> starts;
    for (const auto& e : log.Entries())
        if (e.what == "write") starts.push_back(e.at);
    EXPECT_LT(MedianStartGap(starts), 260u);
}

TEST_F(OutputJobs, FailuresEndTheJob) {
    struct Case {
        const char* name;
        // In the rows below the first number is 0 where open fails, and the second is 3 where the
        // third write fails. The failing call is logged too, and finish still follows it, even
        // after a failed open.
        FakeWriterScript script;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"open fails", {0, 0, 0}, {"open", "finish", "destroy"}},
        {"third write fails", {1, 3, 0}, {"open", "write", "write", "write", "finish", "destroy"}},
    };
    Publish(1);
    EnvironmentMan::GetInstance().OUTPUT_INTERVAL = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        script = c.script;
        // Started as a repeating job and never stopped, so only the failure can end it.
        const uint64_t serial = outputs->StartOutput(OutputType::IMAGE, 1, -1, -1, L"");
        ASSERT_TRUE(Gone(serial));
        EXPECT_EQ(log.Calls(), c.calls);
    }
}

TEST_F(OutputJobs, FindOutputMatchesByKind) {
    Publish(1);
    // Ten seconds between writes keeps every job in the list while the lookups run.
    EnvironmentMan::GetInstance().OUTPUT_INTERVAL = 10000;
    struct Start {
        OutputType type;
        int roi, alarm;
    };
    const Start starts[] = {
        {OutputType::IMAGE, -1, -1},   {OutputType::CSV, -1, -1},        {OutputType::ISO_CSV, 2, -1},
        {OutputType::STAT_CSV, 3, -1}, {OutputType::ROI_CSV, 4, -1},     {OutputType::ALM_IMAGE, -1, 1},
        {OutputType::ALM_CSV, -1, 2},  {OutputType::ALM_STAT_CSV, 5, 3}, {OutputType::ALM_ROI_CSV, 6, 0}};
    for (const Start& s : starts) ASSERT_NE(outputs->StartOutput(s.type, 1, s.roi, s.alarm, L""), 0u);
    struct Case {
        OutputType type;
        int roi, alarm;
        bool found;
    };
    // IMAGE, CSV and ISO_CSV are not found although such jobs are running. ROI_CSV goes by its ROI
    // alone (alarm 7 is asked for, -1 was started), ALM_IMAGE by its alarm alone (ROI 9 against
    // -1), while ALM_STAT_CSV needs both to agree.
    const Case cases[] = {
        {OutputType::IMAGE, -1, -1, false},      {OutputType::CSV, -1, -1, false},
        {OutputType::ISO_CSV, 2, -1, false},     {OutputType::STAT_CSV, 3, -1, true},
        {OutputType::STAT_CSV, 4, -1, false},    {OutputType::ROI_CSV, 4, 7, true},
        {OutputType::ALM_IMAGE, 9, 1, true},     {OutputType::ALM_IMAGE, -1, 2, false},
        {OutputType::ALM_CSV, -1, 2, true},      {OutputType::ALM_STAT_CSV, 5, 3, true},
        {OutputType::ALM_STAT_CSV, 5, 2, false}, {OutputType::ALM_STAT_CSV, 6, 3, false},
        {OutputType::ALM_ROI_CSV, 6, 0, true},   {OutputType::ALM_ROI_CSV, 6, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << OutputTypeName(c.type) << " roi " << c.roi << " alarm " << c.alarm);
        EXPECT_EQ(Jobs().FindOutput(c.type, c.roi, c.alarm) != 0, c.found);
    }
    EXPECT_TRUE(Jobs().IsROIStatCsvRunning(3));
    EXPECT_TRUE(Jobs().IsAlarmImageRunning(1));
    EXPECT_TRUE(Jobs().IsAlarmCsvRunning(2));
    // These two take the alarm first and the ROI second, the reverse of StartOutput and
    // FindOutput: the job was started with ROI 5 and alarm 3.
    EXPECT_TRUE(Jobs().IsAlarmStatCsvRunning(3, 5));
    EXPECT_TRUE(Jobs().IsAlarmRoiCsvRunning(0, 6));
}

TEST_F(OutputJobs, RoiCsvRunsUntilItsStopEvent) {
    Publish(1);
    EnvironmentMan::GetInstance().OUTPUT_INTERVAL = 10000;
    outputs->StartOutput(OutputType::ROI_CSV, 1, 3, -1, L"");
    EXPECT_TRUE(Jobs().IsROICsvRunning(3));
    EXPECT_TRUE(outputs->StopOutput(OutputType::ROI_CSV, 3, -1));
    // The answer follows the stop event, not membership of the list; the job may still be winding
    // down, which is why the count is polled at the end.
    EXPECT_FALSE(Jobs().IsROICsvRunning(3)) << "false at once after its stop event";
    EXPECT_FALSE(outputs->StopOutput(OutputType::ROI_CSV, 3, -1)) << "stopping it again finds nothing";
    ASSERT_TRUE(WaitFor([&] { return Jobs().Count() == 0; }));
}

TEST_F(OutputJobs, RoiCsvJobsMarkTheirROIsMask) {
    Publish(1);
    EnvironmentMan::GetInstance().OUTPUT_INTERVAL = 10000;
    const uint64_t op = outputs->StartOutput(OutputType::ROI_CSV, 1, 4, -1, L"");
    const uint64_t alarm = outputs->StartOutput(OutputType::ALM_ROI_CSV, 1, 4, 2, L"");
    // The operator's job needs bit 1 and the alarm's job bits 1 and 4, so bit 1 is shared, and the
    // end of one job may clear it only if no other job on that ROI needs it.
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 4).consumers.load(), (1u << 1) | (1u << 4));
    Jobs().Stop(alarm);
    // The bits are read as soon as the count drops, so a job has to give up its marks no later
    // than it leaves the list.
    ASSERT_TRUE(WaitFor([&] { return Jobs().Count() == 1; }));
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 4).consumers.load(), 1u << 1) << "the operator's job still needs the mask";
    Jobs().Stop(op);
    ASSERT_TRUE(WaitFor([&] { return Jobs().Count() == 0; }));
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 4).consumers.load(), 0u);

    outputs->StartOutput(OutputType::ALM_ROI_CSV, 1, 5, 2, L"");
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 5).consumers.load(), (1u << 1) | (1u << 4));
    outputs->StopOutput(OutputType::ALM_ROI_CSV, 5, 2);
    ASSERT_TRUE(WaitFor([&] { return Jobs().Count() == 0; }));
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 5).consumers.load(), 0u) << "an alarm's ROI CSV leaves no mask work behind";
}

TEST_F(OutputJobs, CsvKindsWaitForANewFrame) {
    for (OutputType type : {OutputType::CSV, OutputType::ROI_CSV, OutputType::ALM_CSV, OutputType::ALM_ROI_CSV}) {
        SCOPED_TRACE(OutputTypeName(type));
        log.Clear();
        Publish(7);
        const uint64_t serial = outputs->StartOutput(type, 0, 2, 1, L"");
        Sleep(100);
        EXPECT_EQ(log.Count("open"), 0u) << "nothing while the frame stays";
        // Bit 2 stands for ROI 2. It is set before frame 8 is published, so the frame already
        // carries the mask when the waiting job looks at it.
        ThermalCameraTestAccess::Slot(cam, 0).masksMade = 1u << 2;
        Publish(8);
        ASSERT_TRUE(Gone(serial));
        EXPECT_EQ(log.Calls(), (std::vector<std::string>{"open", "write", "finish", "destroy"}));
        ThermalCameraTestAccess::Slot(cam, 0).masksMade = 0;
    }
}

ULONGLONG ProcessCpuMs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // FILETIME counts units of 100 ns, so 10000 of them make a millisecond. The high half is
    // widened before the shift, as shifting a 32-bit value by 32 is undefined.
    auto ms = [](const FILETIME& t) { return ((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000; };
    return ms(kernel) + ms(user);
}

// Four raised alarms on a picture that stands (a paused recording) leave twelve table jobs waiting for its next
// frame: they sleep until it comes, and then all of them write it. A wait that looked every millisecond kept
// them waking twelve thousand times a second.
TEST_F(OutputJobs, JobsWaitingForANewFrameSleepUntilItComes) {
    Publish(7);
    for (int alarm = 0; alarm < kAlarmCount; ++alarm) {
        ASSERT_NE(outputs->StartOutput(OutputType::ALM_CSV, 1, -1, alarm, L""), 0u);
        for (int roi : {2, 3}) ASSERT_NE(outputs->StartOutput(OutputType::ALM_ROI_CSV, 1, roi, alarm, L""), 0u);
    }
    // Lets the jobs start and settle into their wait, so that their start-up is not measured.
    Sleep(300);
    const ULONGLONG cpu = ProcessCpuMs(), start = GetTickCount64();
    Sleep(2000);
    // Divides by the time that really passed, since Sleep may overrun: 60 ms of CPU over 2000 ms
    // gives 30 a second. The figure covers every thread of the process, not only the jobs.
    const double perSecond = double(ProcessCpuMs() - cpu) * 1000.0 / double(GetTickCount64() - start);
    std::printf("twelve jobs waiting for a frame: %.1f ms of CPU a second\n", perSecond);
    EXPECT_EQ(log.Count("open"), 0u) << "nothing while the frame stays";
    // A poll of a millisecond costs a few microseconds a look: 12 jobs take well over 50 ms a second.
    EXPECT_LT(perSecond, 50.0) << "the waiting jobs keep waking";

    Publish(8);
    // The count can be compared exactly, as a second write by any job would need yet another
    // frame.
    ASSERT_TRUE(WaitFor([&] { return log.Count("write") == 12; })) << log.Count("write") << " of 12 wrote the frame";
    cam.Close();
    // Checked without polling: Close may return only when every job has left.
    EXPECT_EQ(Jobs().Count(), 0u);
}

TEST_F(OutputJobs, RoiCsvWaitsForAFrameWithItsMask) {
    Publish(7);
    const uint64_t serial = outputs->StartOutput(OutputType::ROI_CSV, 0, 2, -1, L"");
    // Enabling the ROI makes the job insist on the mask; in ThreadNameCarriesTypeROIAndAlarm the
    // write comes without any mask bit being set.
    ThermalCameraTestAccess::ROI(cam, 2).record.config.enabled = 1;
    Publish(8);
    Sleep(100);
    EXPECT_EQ(log.Count("open"), 0u) << "frame 8 was made before the mask was wanted";
    ThermalCameraTestAccess::Slot(cam, 0).masksMade = 1u << 2;
    Publish(9);
    ASSERT_TRUE(Gone(serial));
    EXPECT_EQ(log.Count("write"), 1u);
    ThermalCameraTestAccess::ROI(cam, 2).record.config.enabled = 0;
    ThermalCameraTestAccess::Slot(cam, 0).masksMade = 0;
}

TEST_F(OutputJobs, StopAndNotifyPostsTheROISlot) {
    Publish(1);
    EnvironmentMan::GetInstance().OUTPUT_INTERVAL = 10000;
    const uint64_t serial = outputs->StartOutput(OutputType::STAT_CSV, 1, 5, -1, L"");
    // STAT_CSV writes from the current frame at once, with no second Publish.
    ASSERT_TRUE(WaitFor([&] { return log.Count("write") == 1; }));
    ASSERT_TRUE(Jobs().Stop(serial, true));
    ASSERT_TRUE(Gone(serial));
    // The message is polled for separately, as it need not have arrived when the job is gone.
    ASSERT_TRUE(WaitFor([&] {
        for (const PostedMessage& m : owner.All())
            if (m.msg == WM_ROI_COMMAND) return true;
        return false;
    }));
    for (const PostedMessage& m : owner.All()) {
        if (m.msg != WM_ROI_COMMAND) continue;
        // The wParam is one above the ROI index, 6 for ROI 5; the lParam is a token that the
        // camera turns back into the index.
        EXPECT_EQ(m.wParam, 6u);
        EXPECT_EQ(cam.ROIOfToken(m.lParam), 5);
    }
}

TEST_F(OutputJobs, RecordingsAreNotJobs) {
    const size_t pooled = CThreadPoolEx::GetInstance().GetCount();
    EXPECT_EQ(outputs->StartOutput(OutputType::RECORDING, 1, 0, -1, L""), 0u);
    EXPECT_EQ(outputs->StartOutput(OutputType::AVI, 1, -1, 1, L""), 0u);
    EXPECT_EQ(Jobs().Count(), 0u);
    // The refusal comes before any pool thread is taken.
    EXPECT_EQ(CThreadPoolEx::GetInstance().GetCount(), pooled);
}

TEST_F(OutputJobs, CloseEndsAJobThatWaitsForAFrame) {
    // A paused file: the frame number never changes again.
    Publish(3);
    EnvironmentMan::GetInstance().OUTPUT_INTERVAL = 50;
    outputs->StartOutput(OutputType::CSV, 1, -1, -1, L"");
    outputs->StartOutput(OutputType::IMAGE, 1, -1, -1, L"");
    ASSERT_TRUE(WaitFor([&] { return log.Count("write") >= 1; }));
    const ULONGLONG before = GetTickCount64();
    cam.Close();
    EXPECT_LT(GetTickCount64() - before, 3000u);
    EXPECT_EQ(Jobs().Count(), 0u);
    // The CSV writer is finished as well, though a job still waiting for its frame has not opened
    // its writer.
    EXPECT_EQ(log.Count("finish"), 2u) << "both writers finished";
    EXPECT_EQ(log.Count("destroy"), 2u);
    const auto calls = log.Entries();
    for (const auto& e : calls)
        if (e.type == OutputType::CSV) EXPECT_NE(e.what, "write") << "the CSV job never saw a new frame";
}

}  // namespace
