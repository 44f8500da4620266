#pragma once
// The four alarms of a camera: evaluation on the stream thread, the
// actions a raised alarm drives (ROI marks, digital outputs, looping sound, output jobs, recorder bits) and
// their reset. The configuration lives in the camera's AlarmSlot records, which the settings store fills
// and the alarm dialog edits; the run-time state lives here.
//
// Threads: everything runs on the stream thread except RequestReset, ConfigLock and OnSoundEvent (the owner's
// UI thread), RecordingEnded (a recorder's thread), JobEnded (a job's worker), FirstFailureOfRaise (any) and
// ResetAll (Close, after the stream thread has stopped).
// The dialog writes an alarm's fields while it holds ConfigLock(n), then calls RequestReset(n); the evaluation
// of that alarm holds the same lock while it decides, and starts and stops sounds, jobs and recordings only
// after it has let go of it, so that the dialog never waits for a sound graph or a job's thread.
#include "app/camera/alarm_sound.h"
#include "app/camera/output_types.h"
#include "app/camera/frame_records.h"
#include "app/foundation/lock.h"
#include "mfc/ole_datetime.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ThermalCamera;
class EnvironmentMan;

// The two clocks the alarms read: 32-bit millisecond ticks for the timing, local time for the week schedule.
struct AlarmClock {
    std::function<uint32_t()> tick;          // GetTickCount when empty
    std::function<COleDateTime()> localNow;  // COleDateTime::GetCurrentTime when empty
};

// Run-time state of one alarm, beside its AlarmSlot.
struct AlarmRuntime {
    // Everything back to rest; ticks set to now.
    void Reset(uint32_t now);

    int32_t recordingOn = 0;
    int32_t aviOn = 0;
    int32_t imageOn = 0;
    int32_t csvOn = 0;
    int32_t roiCsvOn[2] = {};
    int32_t roiStatCsvOn[2] = {};
    int32_t soundPlaying = 0;
    int32_t roiCsvJobRoi[2] = {-1, -1};
    int32_t roiStatJobRoi[2] = {-1, -1};
    // A recording (0 raw, 1 AVI) of the alarm ended by itself at this tick: the alarm asks again once
    // ALM_INTERVAL has passed, not at every frame while the cause lasts.
    int32_t recorderRetry[2] = {};
    uint32_t recorderEndedAt[2] = {};
    // Jobs of the alarm that ended by themselves (CameraAlarms' job bits) are asked for again once
    // ALM_INTERVAL has passed since the last of them ended.
    uint64_t jobRetry = 0;
    uint32_t jobEndedAt = 0;
    int32_t pending = 0;
    int32_t raised = 0;
    int32_t raisedOnce = 0;
    int32_t mayRaise = 0;
    uint32_t thresholdStart = 0;
    uint32_t delayStart = 0;
    uint32_t intervalStart = 0;
};

class CameraAlarms {
public:
    // sounds: one per alarm (DirectShow when empty); environment: EnvironmentMan::GetInstance when null.
    CameraAlarms(ThermalCamera& camera, IOutputRequests& outputs, AlarmSoundFactory sounds = {}, AlarmClock clock = {},
                 EnvironmentMan* environment = nullptr);
    ~CameraAlarms();
    CameraAlarms(const CameraAlarms&) = delete;
    CameraAlarms& operator=(const CameraAlarms&) = delete;

    // After each published frame, and at the looks at a picture that stands: the alarms judge the frame on show.
    // newFrame: it was not judged before (a trend counts it).
    void EvaluateAlarms(bool newFrame);
    // Pipeline step 18: the camera's two digital outputs follow the request mask.
    void DriveDigitalOutputs();
    // Close: every alarm ends, its sound stops and its configuration and state go back to the reset values.
    void ResetAll();

    // The dialog's request after it stored alarm n: the next evaluation ends the alarm if it is raised and
    // resets its run-time state. The configuration just stored is kept.
    void RequestReset(int n);
    CSection& ConfigLock(int n) { return m_locks[n]; }
    // The owner's WM_ALARM_SOUND_EVENT + n handler.
    void OnSoundEvent(int n);
    // A recorder's recording ended by itself (its file could not be made or written) while the alarms of
    // alarmMask (bit n alarm n) wanted it: their recording flags clear at their next evaluation.
    void RecordingEnded(OutputType type, int alarmMask);
    // A job of alarm n (ALM_IMAGE, ALM_CSV, ALM_ROI_CSV or ALM_STAT_CSV on roi) ended by itself: its flag clears
    // at the alarm's next evaluation, which asks for it again once ALM_INTERVAL has passed.
    void JobEnded(OutputType type, int n, int roi);
    // Whether a failure row with this text (20381 and on) is the first of the present raise of any alarm of
    // alarmMask (bit n alarm n); it then counts as said for all of them. A raise says each cause once.
    bool FirstFailureOfRaise(int alarmMask, int textId);

    // Start or stop everything alarm n drives (stream thread).
    void ApplyAlarmActions(bool on, int n);
    // AlarmSlot::Evaluate: whether alarm n's conditions hold on this frame's statistics (stream thread).
    bool Evaluate(int n, const FrameSlot& slot, bool newFrame);

    const AlarmRuntime& Runtime(int n) const { return m_state[n]; }
    bool ResetRequested(int n) const { return m_resetRequest[n].load() != 0; }
    IAlarmSound& Sound(int n) { return *m_sounds[n]; }

private:
    uint32_t Now() const;
    int DayOfWeek() const;
    void Post(int event, int n);
    // One evaluation of alarm n under its lock: with the alarm function off, and on.
    void SwitchedOff(int n);
    void Step(int n, const FrameSlot& slot, bool newFrame, int threshold, int delay, int interval);
    // The alarm ends: message 5 and actions off, when it is raised.
    void EndIfRaised(int n);
    // Run-time state only: the configuration stays as stored.
    void ResetRuntime(int n);
    void ClearAlarmMark(int roi, int n);
    void SetAlarmMark(int roi, int n);
    void UpdateMarks(int n);
    void DriveSound(int n);
    void DriveSingleJob(int n, OutputType type, int32_t chosen, int32_t& on, const wchar_t* what);
    // One job per (type, alarm, ROI), shared by the conditions that watch that ROI. trace: the line written
    // when condition 1's job comes on, or null.
    void DriveRoiJobs(int n, OutputType type, bool chosen, int32_t (&on)[2], int32_t (&jobRoi)[2],
                      const wchar_t* trace);
    // The jobs that ended by themselves since the last evaluation: their flags clear.
    void TakeEndedJobs(int n);
    // Whether the job of these bits ended by itself less than ALM_INTERVAL ago (it is not asked for yet).
    bool JobRetryWaits(int n, uint64_t bits);
    void DriveRecorder(int n, int recorder, int32_t chosen, int32_t& on);
    // ApplyAlarmActions without its effects: the sound, job and recorder calls are queued (Defer) for
    // RunDeferred, which the caller runs once it holds no alarm lock.
    void CollectActions(bool on, int n);
    void ActionsOff(int n);
    void Defer(std::function<void()> action) { m_deferred.push_back(std::move(action)); }
    void RunDeferred();
    // A condition's ROI when it is enabled and names a ROI slot; -1 otherwise.
    int ConditionRoi(int n, int c) const;

    ThermalCamera& m_camera;
    IOutputRequests& m_outputs;
    AlarmClock m_clock;
    EnvironmentMan& m_environment;
    AlarmRuntime m_state[kAlarmCount];
    std::atomic<int> m_resetRequest[kAlarmCount] = {};
    // Bit 0 raw, bit 1 AVI: the alarm's recording ended by itself.
    std::atomic<int> m_recorderEnded[kAlarmCount] = {};
    // Jobs that ended by themselves (JobBit), taken by the next evaluation.
    std::atomic<uint64_t> m_jobEnded[kAlarmCount] = {};
    // Failure causes (bit textId - 20381) already said during the present raise.
    std::atomic<uint32_t> m_failuresSaid[kAlarmCount] = {};
    std::vector<std::function<void()>> m_deferred;
    std::unique_ptr<IAlarmSound> m_sounds[kAlarmCount];
    CSection m_locks[kAlarmCount];
};
