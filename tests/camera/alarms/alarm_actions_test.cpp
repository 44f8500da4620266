// What a raised alarm drives, through the fakes: ROI marks, digital outputs, the sound, jobs and recorder
// bits; switching an alarm off while raised; the dialog's reset request.
#include "alarm_fakes.h"

#include "app/foundation/debug_trace.h"
#include "testkit/camera_access.h"

#include <fstream>
#include <thread>

namespace {

using fakesdk::CallsStartingWith;

// Drives the alarm engine through simulated temperatures and a test clock, then compares what it
// asked of the fakes with what the alarm's configuration calls for. A typical test fills an alarm
// slot with Configure, lets Raise or Hot plus evaluations bring the alarm up, changes the slot, a
// ROI or an output while it is raised, and evaluates again. Effects are read back from the ROI
// marks, the camera's digital request, the recorder masks, the job list, the log and the owner's
// messages. Order matters: changes show at the next evaluation, and a condition must hold for the
// threshold before its alarm is raised.
class AlarmActions : public AlarmTest {
protected:
    // Bit n of the mark belongs to alarm n, so alarm 2 on a ROI reads 1 << 2 = 4. The recorder
    // masks differ: there alarm n is bit n + 1.
    uint32_t Mask(int roi) { return ThermalCameraTestAccess::ROI(cam, roi).record.alarmMask; }
};

// Each alarm has two neighbouring bits in the digital request, and an output stays on while at
// least one alarm asks for it. The camera call goes out on a change of the output's state, not on
// a change of the request.
TEST_F(AlarmActions, TwoAlarmsShareADigitalOutput) {
    Configure(0, 1).outputs.digital1 = 1;
    Configure(1, 2).outputs.digital1 = 1;
    Hot(1);
    Hot(2);
    // The first evaluation starts the waiting time of both alarms; the second, 1001 later, is past
    // the threshold and raises them.
    EvalAt(tick);
    EvalAt(tick + 1001);
    ASSERT_EQ(Raised(), (std::vector<LPARAM>{0, 1}));
    // Output 1 of alarm n is bit 2n: alarm 0 gives bit 0 and alarm 1 gives bit 2, together 0b0101.
    EXPECT_EQ(cam.m_digitalRequest.load(), 0b0101u);
    alarms->DriveDigitalOutputs();
    // The second call finds the output already on and must send nothing, so the list below still
    // holds one command.
    alarms->DriveDigitalOutputs();
    EXPECT_EQ(CallsStartingWith("SendCameraConfig"), std::vector<std::string>{"SendCameraConfig(1025,1,0,0,0)"});
    EXPECT_EQ(cam.m_digitalOut1.load(), 1);

    Cold(1);
    EvalAt(tick + 1002);
    alarms->DriveDigitalOutputs();
    ASSERT_EQ(Cleared(), std::vector<LPARAM>{0});
    EXPECT_EQ(CallsStartingWith("SendCameraConfig").size(), 1u) << "alarm 1 still asks";
    // With alarm 1 gone too, bit 2 falls, the request becomes 0 and the single off command is
    // sent.
    Cold(2);
    EvalAt(tick + 1002);
    alarms->DriveDigitalOutputs();
    EXPECT_EQ(CallsStartingWith("SendCameraConfig"),
              (std::vector<std::string>{"SendCameraConfig(1025,1,0,0,0)", "SendCameraConfig(1025,0,0,0,0)"}));
    EXPECT_EQ(cam.m_digitalOut1.load(), 0);
}

// Writes the request directly, without raising an alarm, to test the mapping alone: even bits
// drive output 1, odd bits output 2.
TEST_F(AlarmActions, OutputTwoFollowsTheOddBits) {
    struct Case {
        uint32_t request;
        int out1, out2;
    };
    // The order counts, since the output state carries over from case to case. Output 2 goes on at
    // the first case, stays on through 0b11 and goes off at 0b01000000, which holds just bit 6,
    // output 1 of alarm 3.
    const Case cases[] = {{0b10, 0, 1}, {0b1000, 0, 1},     {0b100000, 0, 1}, {0b10000000, 0, 1},
                          {0b11, 1, 1}, {0b01000000, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        cam.m_digitalRequest = c.request;
        alarms->DriveDigitalOutputs();
        EXPECT_EQ(cam.m_digitalOut1.load(), c.out1);
        EXPECT_EQ(cam.m_digitalOut2.load(), c.out2);
    }
    // Seven requests give two commands for output 2, because it changes state twice.
    EXPECT_EQ(CallsStartingWith("SendCameraConfig(1028"),
              (std::vector<std::string>{"SendCameraConfig(1028,1,0,0,0)", "SendCameraConfig(1028,0,0,0,0)"}));
}

// Three ways to switch an alarm off must each end its outputs at the next evaluation, without
// waiting for the clearing delay, and send one cleared message.
TEST_F(AlarmActions, SwitchingOffWhileRaisedEndsEverythingOnce) {
    struct Case {
        const char* name;
        void (*switchOff)(ThermalCamera&, int n);
    };
    const Case cases[] = {
        {"alarm function 0", [](ThermalCamera& c, int) { ThermalCameraTestAccess::Image(c).alarmFunction = 0; }},
        {"enabled 0", [](ThermalCamera& c, int n) { ThermalCameraTestAccess::Alarms(c)[n].enabled = 0; }},
        {"configured 0", [](ThermalCamera& c, int n) { ThermalCameraTestAccess::Alarms(c)[n].configured = 0; }},
    };
    // The process id keeps test programs running side by side in one folder from sharing, or
    // deleting, each other's file.
    const std::wstring folder = L"sound_" + std::to_wstring(GetCurrentProcessId()) + L".wav";
    { std::ofstream(folder.c_str()) << "RIFF"; }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = 2;
        AlarmSlot& a = Configure(n, 7);
        a.useSound = 1;
        a.soundPath = folder.c_str();
        a.outputs.image = 1;
        a.outputs.recordQtf = 1;
        a.outputs.recordAvi = 1;
        a.outputs.digital2 = 1;
        // The fake sounds live on across the cases, so starts are counted as a difference.
        const int startsBefore = sounds[n]->starts;
        Raise(n, 7);
        EXPECT_EQ(Mask(7), 1u << n);
        // Alarm 2 is requester bit 3 here, value 8, while its ROI mark above is bit 2, value 4.
        EXPECT_EQ(outputs.rawMask, 1 << (n + 1));
        EXPECT_EQ(outputs.aviMask, 1 << (n + 1));
        EXPECT_TRUE(outputs.IsOutputRunning(OutputType::ALM_IMAGE, -1, n));
        EXPECT_EQ(sounds[n]->starts - startsBefore, 1);
        EXPECT_EQ(sounds[n]->message, WM_ALARM_SOUND_EVENT + n);
        // Output 2 of alarm n is bit 2n + 1: for alarm 2 that is 2 << 4 = 0b100000.
        EXPECT_EQ(cam.m_digitalRequest.load(), 2u << (2 * n));

        c.switchOff(cam, n);
        EvalAt(tick + 5);
        // A second evaluation shows that the switched-off alarm is not ended again: the message
        // list must still have one entry.
        EvalAt(tick + 5);
        EXPECT_EQ(Cleared(), std::vector<LPARAM>{n}) << "one message 5";
        EXPECT_FALSE(sounds[n]->playing);
        EXPECT_FALSE(outputs.IsOutputRunning(OutputType::ALM_IMAGE, -1, n));
        EXPECT_EQ(outputs.rawMask, 0);
        EXPECT_EQ(outputs.aviMask, 0);
        EXPECT_EQ(Mask(7), 0u);
        EXPECT_EQ(cam.m_digitalRequest.load(), 0u);
        EXPECT_EQ(alarms->Runtime(n).raised, 0);

        // The first case left the alarm function at 0; unless it is set back, the next case could
        // not raise its alarm.
        ThermalCameraTestAccess::Image(cam).alarmFunction = 1;
        alarms->ResetAll();
        owner.Clear();
        // Assigned in place, because the alarms keep working on this same object.
        outputs = FakeOutputs();
    }
    DeleteFileW(folder.c_str());
}

// The runtime flag follows the alarm's wish for a sound, not the success of the start. A missing
// file therefore sets the flag and logs ON once, while the sound object is left alone.
TEST_F(AlarmActions, AMissingSoundFileCountsAsPlayingButStartsNothing) {
    AlarmSlot& a = Configure(0);
    a.useSound = 1;
    a.soundPath = L"no such file.wav";
    LogCapture::Clear();
    Raise(0);
    EXPECT_EQ(alarms->Runtime(0).soundPlaying, 1);
    EXPECT_EQ(sounds[0]->starts, 0);
    EXPECT_TRUE(LogCapture::Has(L"alm[0], sound - ON"));
    a.soundPath = L".";  // a folder
    a.useSound = 0;
    EvalAt(tick + 1);
    EXPECT_EQ(alarms->Runtime(0).soundPlaying, 0);
    alarms->OnSoundEvent(0);
    // An event numbered 9 must not reach sound 0, whose count stays at the one notification sent
    // before.
    alarms->OnSoundEvent(9);
    EXPECT_EQ(sounds[0]->notifies, 1);
}

// Marks sit on the ROIs that the enabled conditions watch and move with them while the alarm stays
// raised. A ROI shared by two conditions loses its mark when the last of them leaves it.
TEST_F(AlarmActions, MarksFollowTheConditionsROIs) {
    AlarmSlot& a = Configure(1, 3);
    a.conditions[1] = a.conditions[0];
    a.conditions[1].roiIndex = 5;
    a.combineOperator = 1;
    Raise(1, 3);
    EXPECT_EQ(Mask(3), 2u);
    EXPECT_EQ(Mask(5), 2u);

    a.conditions[0].roiIndex = 4;
    Hot(4);
    EvalAt(tick + 1);
    EXPECT_EQ(Mask(3), 0u) << "the bit moved";
    EXPECT_EQ(Mask(4), 2u);

    a.conditions[0].roiIndex = 5;
    Hot(5);
    EvalAt(tick + 1);
    EXPECT_EQ(Mask(4), 0u);
    // Condition 1 leaves ROI 5 although condition 2 still watches it; clearing the old ROI's bit
    // without looking at the other condition would lose the mark.
    a.conditions[0].roiIndex = 6;
    Hot(6);
    EvalAt(tick + 1);
    EXPECT_EQ(Mask(5), 2u) << "kept: condition 2 watches ROI 5";
    EXPECT_EQ(Mask(6), 2u);

    a.conditions[1].enabled = 0;
    EvalAt(tick + 1);
    EXPECT_EQ(Mask(5), 0u) << "condition 2 switched off leaves nothing behind";
    // The one condition still enabled no longer holds, so the clearing delay starts while the mark
    // stays on ROI 6, where it was last set.
    a.conditions[0].roiIndex = 25;
    EvalAt(tick + 1);
    EXPECT_EQ(Mask(6), 2u) << "no longer holding, but raised until the delay has passed";
    EvalAt(tick + 1002);
    ASSERT_EQ(Cleared(), std::vector<LPARAM>{1});
    for (int i = 0; i < kROISlotCount; ++i) EXPECT_EQ(Mask(i) & 2u, 0u) << "ROI " << i;
}

// Jobs are counted per ROI and not per condition: a job starts with the first condition that needs
// it and stops when none does.
TEST_F(AlarmActions, TwoConditionsOnOneROIShareItsJob) {
    // Two jobs of one alarm on one ROI would write the same file in the same second.
    struct Case {
        const char* name;
        OutputType type;
        // A member pointer picks the output choice, so one body tests both kinds of job.
        int32_t AlarmOutputs::*choice;
    };
    const Case cases[] = {{"ROI CSV", OutputType::ALM_ROI_CSV, &AlarmOutputs::roiCsv},
                          {"ROI statistics CSV", OutputType::ALM_STAT_CSV, &AlarmOutputs::roiStatCsv}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmSlot& a = Configure(0, 3);
        a.conditions[1] = a.conditions[0];
        a.outputs.*c.choice = 1;
        Raise(0, 3);
        EXPECT_EQ(outputs.Count(c.type, 3), 1u) << "one job for both conditions";

        a.conditions[0].roiIndex = 5;
        Hot(5);
        EvalAt(tick + 1);
        EXPECT_EQ(outputs.Count(c.type, 3), 1u) << "condition 2 still uses ROI 3";
        EXPECT_EQ(outputs.Count(c.type, 5), 1u);
        // Back on ROI 3, condition 1 joins the job condition 2 kept running, and the job on ROI 5
        // has no user left.
        a.conditions[0].roiIndex = 3;
        EvalAt(tick + 1);
        EXPECT_EQ(outputs.Count(c.type, 3), 1u) << "no second job";
        EXPECT_EQ(outputs.Count(c.type, 5), 0u);
        // Both move together: ROI 3's job goes once neither watches it.
        a.conditions[0].roiIndex = a.conditions[1].roiIndex = 5;
        EvalAt(tick + 1);
        EXPECT_EQ(outputs.Count(c.type, 3), 0u);
        EXPECT_EQ(outputs.Count(c.type, 5), 1u);
        // The job may have been started on behalf of condition 2, so switching that condition off
        // must hand it over rather than stop it.
        a.conditions[1].enabled = 0;
        EvalAt(tick + 1);
        EXPECT_EQ(outputs.Count(c.type, 5), 1u) << "condition 1 still uses the shared job";
        a.conditions[1].enabled = 1;
        EvalAt(tick + 1);
        EXPECT_EQ(outputs.running.size(), 1u);

        // Taking the choice back stops the job at once, with the alarm still raised.
        a.outputs.*c.choice = 0;
        EvalAt(tick + 1);
        EXPECT_TRUE(outputs.running.empty());
        alarms->ResetAll();
        owner.Clear();
        outputs = FakeOutputs();
        // Both ROIs go cold so that the next case begins with conditions that do not hold.
        Cold(3);
        Cold(5);
    }
}

// When a recording ends without the alarm's doing, the alarm drops its flag and asks again, but
// not before the interval has passed, so that a lasting fault does not cause a start at each
// frame.
TEST_F(AlarmActions, ARecordingThatEndedByItselfIsAskedForAgain) {
    for (OutputType type : {OutputType::RECORDING, OutputType::AVI}) {
        SCOPED_TRACE(OutputTypeName(type));
        const bool raw = type == OutputType::RECORDING;
        AlarmSlot& a = Configure(1);
        (raw ? a.outputs.recordQtf : a.outputs.recordAvi) = 1;
        int& mask = raw ? outputs.rawMask : outputs.aviMask;
        Raise(1);
        ASSERT_EQ(mask, 1 << 2);
        // The recorder could not write: its mask is empty and it tells the alarms.
        mask = 0;
        // This mask counts alarms from bit 0, so alarm 1 is 1 << 1, whereas the recorder's own
        // mask has it at 1 << 2.
        alarms->RecordingEnded(type, 1 << 1);
        EvalAt(tick + 1);
        EXPECT_EQ(mask, 0) << "not again at every frame while the cause lasts";
        EXPECT_EQ((raw ? alarms->Runtime(1).recordingOn : alarms->Runtime(1).aviOn), 0);
        EvalAt(tick + 1001);
        EXPECT_EQ(mask, 1 << 2) << "asked again once the alarm interval has passed";
        // One more evaluation after the restart must not start a third: the log shows the first
        // start and the one repeat.
        EvalAt(tick + 1);
        size_t starts = 0;
        for (const std::wstring& line : outputs.log)
            starts += line.rfind(L"start " + std::wstring(OutputTypeName(type)), 0) == 0;
        EXPECT_EQ(starts, 2u);
        alarms->ResetAll();
        owner.Clear();
        outputs = FakeOutputs();
        Cold();
    }
}

// The same rule as for recordings, applied to the four kinds of job. Whole-image jobs report their
// end with ROI -1, ROI jobs with the ROI they ran on.
TEST_F(AlarmActions, AJobThatEndedByItselfIsAskedForAgainAfterTheInterval) {
    AlarmSlot& a = Configure(0, 3);
    a.outputs.image = 1;
    a.outputs.csv = 1;
    a.outputs.roiCsv = 1;
    a.outputs.roiStatCsv = 1;
    Raise(0, 3);
    auto starts = [&] {
        size_t n = 0;
        for (const std::wstring& line : outputs.log) n += line.rfind(L"start ", 0) == 0;
        return n;
    };
    ASSERT_EQ(starts(), 4u);
    // Every job's writer failed: the jobs are gone from the list and tell the alarm.
    outputs.running.clear();
    alarms->JobEnded(OutputType::ALM_IMAGE, 0, -1);
    alarms->JobEnded(OutputType::ALM_CSV, 0, -1);
    alarms->JobEnded(OutputType::ALM_ROI_CSV, 0, 3);
    alarms->JobEnded(OutputType::ALM_STAT_CSV, 0, 3);
    EvalAt(tick + 1);
    // A reference to the live state, so the checks after the restart read the new flags through
    // it.
    const AlarmRuntime& st = alarms->Runtime(0);
    EXPECT_EQ(std::vector<int>({st.imageOn, st.csvOn, st.roiCsvOn[0], st.roiStatCsvOn[0]}), std::vector<int>(4, 0))
        << "the flags clear with their jobs";
    EXPECT_EQ(starts(), 4u) << "not again at every frame while the cause lasts";
    EvalAt(tick + 1001);
    // The log is not emptied in between: four first starts and four repeats make 8.
    EXPECT_EQ(starts(), 8u) << "asked again once the alarm interval has passed";
    EXPECT_EQ(outputs.running.size(), 4u);
    EXPECT_EQ(std::vector<int>({st.imageOn, st.csvOn, st.roiCsvOn[0], st.roiStatCsvOn[0]}), std::vector<int>(4, 1));
}

// The answer is true if at least one alarm in the mask has not yet reported this cause since it
// was raised. The call also records the cause for the alarms in the mask.
TEST_F(AlarmActions, EachFailureIsSaidOncePerRaise) {
    Configure(0);
    Configure(1);
    Raise(0);
    ASSERT_EQ(alarms->Runtime(1).raised, 1);
    EXPECT_TRUE(alarms->FirstFailureOfRaise(0b01, 20383));
    EXPECT_FALSE(alarms->FirstFailureOfRaise(0b01, 20383)) << "the same cause in the same raise";
    EXPECT_TRUE(alarms->FirstFailureOfRaise(0b01, 20388)) << "another cause";
    // Alarm 0 has already reported this cause, but alarm 1 has not, so the pair answers true. That
    // records it for alarm 1 as well, and the next call, for alarm 1 alone, is false.
    EXPECT_TRUE(alarms->FirstFailureOfRaise(0b11, 20383)) << "alarm 1 has not said it yet";
    EXPECT_FALSE(alarms->FirstFailureOfRaise(0b10, 20383));
    // The alarms end and are raised again: a new raise says it again.
    Cold();
    EvalAt(tick + 1);
    EvalAt(tick + 1001);
    ASSERT_EQ(alarms->Runtime(0).raised, 0);
    Hot();
    // Two evaluations are needed to raise again: one to see the condition hold, one past the
    // threshold.
    EvalAt(tick + 1001);
    EvalAt(tick + 1001);
    ASSERT_EQ(alarms->Runtime(0).raised, 1);
    EXPECT_TRUE(alarms->FirstFailureOfRaise(0b01, 20383));
    EXPECT_FALSE(alarms->FirstFailureOfRaise(0b01, 20383));
}

// A sound's start may block for long, so the stream thread must not hold the alarm's configuration
// lock during it. The test stops a start halfway and checks that another thread can still take the
// lock.
TEST_F(AlarmActions, TheDialogNeverWaitsForASoundToStart) {
    // A sound whose start takes as long as the test wants, as a cold DirectShow start can.
    class SlowSound : public FakeSound {
    public:
        void Start(const CString& p, HWND w, UINT m) override {
            SetEvent(entered.get());
            // The time limit lets the stream thread finish even if the test never sets the event.
            WaitForSingleObject(release.get(), 10000);
            FakeSound::Start(p, w, m);
        }
        halvex::HandleOwner entered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        halvex::HandleOwner release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    };
    // Borrowed pointer: the alarms own the sound, so it is valid until they are reset at the end.
    SlowSound* slow = nullptr;
    AlarmClock clock;
    clock.tick = [this] { return tick; };
    clock.localNow = [this] { return localNow; };
    alarms = std::make_unique<CameraAlarms>(
        cam, outputs,
        [&](int n) -> std::unique_ptr<IAlarmSound> {
            if (n != 0) return std::make_unique<FakeSound>();
            auto sound = std::make_unique<SlowSound>();
            slow = sound.get();
            return sound;
        },
        clock);
    const std::wstring wav = L"slow_" + std::to_wstring(GetCurrentProcessId()) + L".wav";
    { std::ofstream(wav.c_str()) << "RIFF"; }
    AlarmSlot& a = Configure(0);
    a.useSound = 1;
    a.soundPath = wav.c_str();
    Hot();
    EvalAt(tick + 1);
    // Moved on before the thread exists, so the clock is not changed while the stream thread reads
    // it.
    tick += 1001;
    std::thread stream([&] { alarms->EvaluateAlarms(true); });
    // From here on the stream thread is known to be inside Start, which makes the lock check below
    // independent of thread timing.
    ASSERT_EQ(WaitForSingleObject(slow->entered.get(), 10000), WAIT_OBJECT_0);
    // The dialog stores the alarm while the sound is still starting.
    HANDLE stored = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread dialog([&] {
        ScopedLock guard(alarms->ConfigLock(0));
        a.conditions[0].temp1 = 55.0f;
        SetEvent(stored);
    });
    // The 5 seconds are shorter than the 10 that Start waits. If the lock were held, this wait
    // would run out first and report it, instead of passing once Start gives up.
    const DWORD waited = WaitForSingleObject(stored, 5000);
    // The sound is released and both threads are joined before the result is checked, so a failed
    // check leaves no thread running.
    SetEvent(slow->release.get());
    stream.join();
    dialog.join();
    CloseHandle(stored);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the dialog waited for the sound's start";
    EXPECT_EQ(slow->starts, 1);
    // The sound factory refers to the local pointer above, so the alarms go before that pointer
    // does.
    alarms.reset();
    DeleteFileW(wav.c_str());
}

// A job is tied to the ROI it was started for: when the condition moves, the old job stops and one
// for the new ROI starts in the same evaluation.
TEST_F(AlarmActions, ROICsvJobFollowsItsCondition) {
    AlarmSlot& a = Configure(3, 2);
    a.outputs.roiCsv = 1;
    LogCapture::Clear();
    Raise(3, 2);
    EXPECT_EQ(outputs.Count(OutputType::ALM_ROI_CSV, 2), 1u);
    EXPECT_TRUE(LogCapture::Has(L"alm[3], roi CSV1 - ON"));
    a.conditions[0].roiIndex = 8;
    Hot(8);
    EvalAt(tick + 1);
    EXPECT_EQ(outputs.Count(OutputType::ALM_ROI_CSV, 2), 0u);
    EXPECT_EQ(outputs.Count(OutputType::ALM_ROI_CSV, 8), 1u);
    // The runtime remembers the job's ROI apart from the condition's, which is how the old job can
    // be found after a move; -1 means no job.
    EXPECT_EQ(alarms->Runtime(3).roiCsvJobRoi[0], 8);
    Cold(8);
    EvalAt(tick + 1001);
    EXPECT_TRUE(outputs.running.empty()) << "cleared: the job stops";
    EXPECT_EQ(alarms->Runtime(3).roiCsvJobRoi[0], -1);
}

// Output choices are read at each evaluation, so changing them during a raise starts and stops
// jobs without a new raise.
TEST_F(AlarmActions, ImageAndCsvJobsComeAndGoWithTheirChoice) {
    AlarmSlot& a = Configure(1);
    a.outputs.image = 1;
    LogCapture::Clear();
    Raise(1);
    EXPECT_TRUE(LogCapture::Has(L"alm[1], image - ON"));
    a.outputs.csv = 1;
    a.outputs.image = 0;
    EvalAt(tick + 1);
    EXPECT_TRUE(LogCapture::Has(L"alm[1], image - OFF"));
    EXPECT_TRUE(LogCapture::Has(L"alm[1], CSV - ON"));
    ASSERT_EQ(outputs.running.size(), 1u);
    EXPECT_EQ(outputs.running[0].type, OutputType::ALM_CSV);
    EXPECT_EQ(outputs.running[0].alarm, 1);
    a.outputs.recordQtf = 1;
    EvalAt(tick + 1);
    EXPECT_EQ(outputs.rawMask, 0b100) << "alarm 1's recording is requester bit 2";
    a.outputs.recordQtf = 0;
    EvalAt(tick + 1);
    EXPECT_EQ(outputs.rawMask, 0);
}

// The request only sets a flag; the next evaluation ends the alarm and takes the flag back.
// Runtime state and outputs are cleared, while the stored configuration survives.
TEST_F(AlarmActions, ResetRequestEndsTheAlarmAndKeepsItsConfiguration) {
    AlarmSlot& a = Configure(0, 4);
    a.outputs.csv = 1;
    a.useSound = 1;
    a.soundPath = L"x.wav";
    a.outputs.digital1 = 1;
    Raise(0, 4);
    alarms->RequestReset(0);
    EXPECT_TRUE(alarms->ResetRequested(0));
    EvalAt(tick + 1);
    EXPECT_FALSE(alarms->ResetRequested(0));
    EXPECT_EQ(Cleared(), std::vector<LPARAM>{0});
    EXPECT_EQ(alarms->Runtime(0).raised, 0);
    EXPECT_EQ(alarms->Runtime(0).raisedOnce, 0);
    EXPECT_EQ(alarms->Runtime(0).soundPlaying, 0);
    EXPECT_TRUE(outputs.running.empty());
    EXPECT_EQ(Mask(4), 0u);
    EXPECT_EQ(cam.m_digitalRequest.load(), 0u);
    // The configuration the dialog stored stays.
    EXPECT_EQ(a.enabled, 1);
    EXPECT_EQ(a.configured, 1);
    EXPECT_EQ(a.conditions[0].enabled, 1);
    EXPECT_EQ(a.conditions[0].roiIndex, 4);
    EXPECT_EQ(a.outputs.csv, 1);
    EXPECT_EQ(a.soundPath, CString(L"x.wav"));
    // And it works on: pending at once, raised after the threshold.
    EvalAt(tick + 1);
    // ROI 4 is still hot, so the condition holds at the first evaluation after the reset, but the
    // threshold has to pass anew.
    EXPECT_EQ(alarms->Runtime(0).pending, 1);
    EvalAt(tick + 1001);
    // The messages were not cleared in between, so the list holds the first raise and the one
    // after the reset.
    EXPECT_EQ(Raised(), (std::vector<LPARAM>{0, 0}));
}

// Unlike a reset request, this acts at once, without an evaluation, and also puts the
// configuration back to its defaults.
TEST_F(AlarmActions, ResetAllIsTheFullReset) {
    AlarmSlot& a = Configure(2, 6);
    a.outputs.recordAvi = 1;
    Raise(2, 6);
    alarms->ResetAll();
    // The reference still points at the alarm's slot, so it shows the values the reset wrote.
    EXPECT_EQ(a.enabled, 0);
    EXPECT_EQ(a.conditions[0].roiIndex, -1);
    EXPECT_EQ(a.conditions[0].roiName, CString(L"Image"));
    // 254 is 0b11111110: bits 1 to 7 set, bit 0 clear.
    EXPECT_EQ(a.schedule.weekMask, 254);
    EXPECT_EQ(a.effect.thickness, 6);
    EXPECT_EQ(a.schedule.startDate.GetYear(), 2024) << "dates set to now";
    EXPECT_EQ(outputs.aviMask, 0);
    EXPECT_EQ(Mask(6), 0u);
    EXPECT_EQ(alarms->Runtime(2).raised, 0);
}

}  // namespace
