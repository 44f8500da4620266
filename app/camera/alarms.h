#pragma once
// The four alarms of a camera: evaluation on the stream thread, the
// actions a raised alarm drives (ROI marks, digital outputs, looping sound, output jobs, recorder bits) and
// their reset. The configuration lives in the camera's AlarmSlot records, which the settings store fills
// and the alarm dialog edits; the run-time state lives here.
//
// Threads: everything runs on the stream thread except RequestReset, ConfigLock and OnSoundEvent (the owner's
// UI thread) and ResetAll (Close, after the stream thread has stopped). The dialog writes an alarm's fields
// while it holds ConfigLock(n), then calls RequestReset(n); the evaluation of that alarm holds the same lock.
#include "app/camera/alarm_sound.h"
#include "app/camera/output_types.h"
#include "app/camera/frame_records.h"
#include "app/foundation/lock.h"
#include "mfc/ole_datetime.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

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

    // Pipeline step 16: the alarms judge the slot the previous pass published.
    void EvaluateAlarms();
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

    // Start or stop everything alarm n drives (stream thread).
    void ApplyAlarmActions(bool on, int n);
    // AlarmSlot::Evaluate: whether alarm n's conditions hold on this frame's statistics (stream thread).
    bool Evaluate(int n, const FrameSlot& slot);

    const AlarmRuntime& Runtime(int n) const { return m_state[n]; }
    bool ResetRequested(int n) const { return m_resetRequest[n].load() != 0; }
    IAlarmSound& Sound(int n) { return *m_sounds[n]; }

private:
    uint32_t Now() const;
    int DayOfWeek() const;
    void Post(int event, int n);
    // The alarm ends: message 5 and actions off, when it is raised.
    void EndIfRaised(int n);
    // Run-time state only: the configuration stays as stored.
    void ResetRuntime(int n);
    void ClearAlarmMark(int roi, int n);
    void SetAlarmMark(int roi, int n);
    void UpdateMarks(int n);
    void DriveSound(int n);
    void DriveSingleJob(int n, OutputType type, int32_t chosen, int32_t& on, const wchar_t* what);
    void DriveRoiCsv(int n, bool chosen);
    void DriveRoiStatCsv(int n, bool chosen);
    void DriveRecorder(int n, OutputType type, int32_t chosen, int32_t& on);
    void ActionsOff(int n);
    // A condition's ROI when it is enabled and names a ROI slot; -1 otherwise.
    int ConditionRoi(int n, int c) const;

    ThermalCamera& m_camera;
    IOutputRequests& m_outputs;
    AlarmClock m_clock;
    EnvironmentMan& m_environment;
    AlarmRuntime m_state[kAlarmCount];
    std::atomic<int> m_resetRequest[kAlarmCount] = {};
    std::unique_ptr<IAlarmSound> m_sounds[kAlarmCount];
    CSection m_locks[kAlarmCount];
};
