// The alarms' evaluation, actions and digital outputs. A reset request keeps the stored configuration, a condition judges only statistics
// that this frame computed for an enabled ROI in range, and the sound's interfaces are guarded by its own lock.
// An alarm's lock is held while its state and choices are read and changed; what that decides (a sound, a job,
// a recording to start or stop) is queued and done after the lock is let go.
#include <winsock2.h>

#include "app/camera/alarms.h"

#include "app/camera/alarm_rules.h"
#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"

#include <atomic>

namespace {

bool ValidRoi(int roi) { return roi >= 0 && roi < kROISlotCount; }

uint32_t DigitalBits(const AlarmOutputs& o) { return (o.digital1 ? 1u : 0u) | (o.digital2 ? 2u : 0u); }

// The bit of an alarm's job: the image and the table one each, the ROI tables and statistics one per ROI.
constexpr uint64_t kImageJobBit = 1, kCsvJobBit = 2;
constexpr int kRoiCsvJobShift = 2, kStatCsvJobShift = kRoiCsvJobShift + kROISlotCount;
static_assert(kStatCsvJobShift + kROISlotCount <= 64);

uint64_t RoiJobBit(int shift, int roi) { return ValidRoi(roi) ? uint64_t(1) << (shift + roi) : 0; }

uint64_t JobBit(OutputType type, int roi) {
    switch (type) {
        case OutputType::ALM_IMAGE: return kImageJobBit;
        case OutputType::ALM_CSV: return kCsvJobBit;
        case OutputType::ALM_ROI_CSV: return RoiJobBit(kRoiCsvJobShift, roi);
        case OutputType::ALM_STAT_CSV: return RoiJobBit(kStatCsvJobShift, roi);
        default: return 0;
    }
}

// The failure texts of the outputs (20381 and on), one bit each.
constexpr int kFirstFailureText = 20381;

// What an alarm plays when its factory gave no sound.
class SilentSound : public IAlarmSound {
public:
    void Start(const CString&, HWND, UINT) override {}
    void Stop() override {}
    void OnNotify() override {}
    bool IsPlaying() const override { return false; }
};

}  // namespace

void AlarmRuntime::Reset(uint32_t now) {
    *this = AlarmRuntime();
    thresholdStart = delayStart = intervalStart = now;
}

CameraAlarms::CameraAlarms(ThermalCamera& camera, IOutputRequests& outputs, AlarmSoundFactory sounds, AlarmClock clock,
                           EnvironmentMan* environment)
    : m_camera(camera),
      m_outputs(outputs),
      m_clock(std::move(clock)),
      m_environment(environment ? *environment : EnvironmentMan::GetInstance()) {
    for (int n = 0; n < kAlarmCount; ++n) {
        m_sounds[n] = sounds ? sounds(n) : MakeDirectShowSound();
        if (!m_sounds[n]) m_sounds[n] = std::make_unique<SilentSound>();
        m_state[n].Reset(Now());
    }
}

CameraAlarms::~CameraAlarms() {
    for (auto& sound : m_sounds)
        if (sound) sound->Stop();
}

uint32_t CameraAlarms::Now() const { return m_clock.tick ? m_clock.tick() : GetTickCount(); }

int CameraAlarms::DayOfWeek() const {
    COleDateTime now = m_clock.localNow ? m_clock.localNow() : COleDateTime::GetCurrentTime();
    if (now.GetStatus() != COleDateTime::valid) return -1;
    int day = now.GetDayOfWeek();
    return day >= 1 && day <= 7 ? day - 1 : -1;
}

void CameraAlarms::Post(int event, int n) {
    HWND owner = m_camera.GetOwner();
    if (owner) PostMessageW(owner, WM_CAMERA_EVENT, WPARAM(INT_PTR(event)), LPARAM(n));
}

void CameraAlarms::RequestReset(int n) {
    if (n >= 0 && n < kAlarmCount) m_resetRequest[n] = 1;
}

void CameraAlarms::OnSoundEvent(int n) {
    if (n >= 0 && n < kAlarmCount) m_sounds[n]->OnNotify();
}

void CameraAlarms::RecordingEnded(OutputType type, int alarmMask) {
    const int flag = type == OutputType::RECORDING ? 1 : 2;
    for (int n = 0; n < kAlarmCount; ++n)
        if (alarmMask & (1 << n)) m_recorderEnded[n].fetch_or(flag);
}

void CameraAlarms::JobEnded(OutputType type, int n, int roi) {
    if (n < 0 || n >= kAlarmCount) return;
    if (const uint64_t bit = JobBit(type, roi)) m_jobEnded[n].fetch_or(bit);
}

bool CameraAlarms::FirstFailureOfRaise(int alarmMask, int textId) {
    const int cause = textId - kFirstFailureText;
    if (cause < 0 || cause >= 32) return true;
    bool first = false;
    for (int n = 0; n < kAlarmCount; ++n)
        if (alarmMask & (1 << n)) first |= !(m_failuresSaid[n].fetch_or(1u << cause) & (1u << cause));
    return first;
}

void CameraAlarms::RunDeferred() {
    // Actions may queue no others, but the list is swapped out all the same before they run.
    std::vector<std::function<void()>> actions;
    actions.swap(m_deferred);
    for (const auto& action : actions) action();
}

int CameraAlarms::ConditionRoi(int n, int c) const {
    const AlarmCondition& cond = m_camera.m_alarms[n].conditions[c];
    return cond.enabled && ValidRoi(cond.roiIndex) ? cond.roiIndex : -1;
}

bool CameraAlarms::Evaluate(int n, const FrameSlot& slot, bool newFrame) {
    AlarmSlot& alarm = m_camera.m_alarms[n];
    // Without an engine object (security mode, a failed set-up) no statistics were computed.
    const bool engine = m_camera.m_engine.load() != nullptr;
    bool results[2] = {false, false};
    for (int c = 0; c < 2; ++c) {
        AlarmCondition& cond = alarm.conditions[c];
        if (!cond.enabled) continue;
        const int roi = cond.roiIndex;
        const bool measured = engine && ValidRoi(roi) && m_camera.ROI(roi).Enabled() && slot.rois[roi].stats.count > 0;
        if (!measured) {
            // Nothing measured counts as a miss, also for a trend.
            cond.trendCounter = 0;
            continue;
        }
        const float v = AlarmTargetValue(slot.rois[roi].stats, cond.target);
        results[c] =
            ConditionHolds(cond.type, v, cond.temp1, cond.temp2, cond.trendCount, cond.trendCounter, newFrame);
    }
    const bool holds = CombineConditions(alarm.conditions[0].enabled != 0, results[0], alarm.conditions[1].enabled != 0,
                                         results[1], alarm.combineOperator);
    if (!holds || !alarm.schedule.useSchedule) return holds;
    return WeekMaskAllows(alarm.schedule.weekMask, DayOfWeek());
}

void CameraAlarms::EndIfRaised(int n) {
    if (!m_state[n].raised) return;
    Post(kCameraAlarmCleared, n);
    CollectActions(false, n);
}

void CameraAlarms::ResetRuntime(int n) {
    AlarmSlot& alarm = m_camera.m_alarms[n];
    IAlarmSound* sound = m_sounds[n].get();
    Defer([sound] { sound->Stop(); });
    m_recorderEnded[n] = 0;
    m_jobEnded[n] = 0;
    m_failuresSaid[n] = 0;
    for (AlarmCondition& cond : alarm.conditions) {
        if (ValidRoi(cond.workingRoiIndex)) ClearAlarmMark(cond.workingRoiIndex, n);
        cond.workingRoiIndex = -1;
        cond.trendCounter = 0;
    }
    m_state[n].Reset(Now());
}

void CameraAlarms::EvaluateAlarms(bool newFrame) {
    const int threshold = m_environment.ALM_THRESHOLD;
    const int delay = m_environment.ALM_DELAY;
    const int interval = m_environment.ALM_INTERVAL;
    // The stream thread's own call, between frames: the pin only keeps the rule that every reader has one.
    const FramePin slot = m_camera.Frame().Pin();
    if (!slot) return;

    const bool off = m_camera.m_image.alarmFunction == 0;
    for (int n = 0; n < kAlarmCount; ++n) {
        {
            ScopedLock guard(m_locks[n]);
            if (off)
                SwitchedOff(n);
            else
                Step(n, *slot, newFrame, threshold, delay, interval);
        }
        RunDeferred();
    }
}

void CameraAlarms::SwitchedOff(int n) {
    EndIfRaised(n);
    if (m_resetRequest[n].exchange(0)) {
        ResetRuntime(n);
    } else {
        AlarmRuntime& st = m_state[n];
        st.pending = st.raised = st.raisedOnce = st.mayRaise = 0;
    }
}

void CameraAlarms::Step(int n, const FrameSlot& slot, bool newFrame, int threshold, int delay, int interval) {
    AlarmSlot& alarm = m_camera.m_alarms[n];
    AlarmRuntime& st = m_state[n];
    if (m_resetRequest[n].exchange(0)) {
        EndIfRaised(n);
        ResetRuntime(n);
        return;
    }
    if (!alarm.enabled || !alarm.configured) {
        EndIfRaised(n);
        st.pending = st.raised = st.raisedOnce = st.mayRaise = 0;
        return;
    }
    const bool holds = Evaluate(n, slot, newFrame);
    const uint32_t now = Now();
    if (holds) {
        if (st.raisedOnce) {
            if (MoreThanElapsed(now, st.intervalStart, interval)) {
                st.intervalStart = now;
                st.mayRaise = 1;
            }
        } else {
            st.mayRaise = 1;
        }
        if (!st.mayRaise) return;
        if (!st.pending && !st.raised) {
            st.thresholdStart = now;
            st.pending = 1;
        } else if (st.pending && !st.raised) {
            if (MoreThanElapsed(now, st.thresholdStart, threshold)) {
                st.thresholdStart = now;
                // The raising pass held too: the delay counts from it.
                st.delayStart = now;
                st.raised = st.raisedOnce = 1;
                // A new raise: its failures are said anew, and a job that ended after the last raise is
                // asked for at once.
                m_failuresSaid[n] = 0;
                m_jobEnded[n] = 0;
                st.jobRetry = 0;
                CollectActions(true, n);
                Post(kCameraAlarmRaised, n);
            }
        } else if (st.raised) {
            st.delayStart = now;
            // Again on every holding pass, so that changed output choices take effect while raised.
            CollectActions(true, n);
        }
    } else if (st.pending) {
        if (!st.raised) {
            st.pending = 0;
        } else if (MoreThanElapsed(now, st.delayStart, delay)) {
            st.delayStart = now;
            Post(kCameraAlarmCleared, n);
            CollectActions(false, n);
            st.pending = st.raised = st.mayRaise = 0;
            st.intervalStart = now;
        }
    }
}

void CameraAlarms::ClearAlarmMark(int roi, int n) {
    if (!ValidRoi(roi)) return;
    std::atomic_ref<uint32_t>(m_camera.ROI(roi).record.alarmMask).fetch_and(~(1u << n));
}

void CameraAlarms::SetAlarmMark(int roi, int n) {
    if (!ValidRoi(roi)) return;
    std::atomic_ref<uint32_t>(m_camera.ROI(roi).record.alarmMask).fetch_or(1u << n);
}

void CameraAlarms::UpdateMarks(int n) {
    AlarmSlot& alarm = m_camera.m_alarms[n];
    for (int c = 0; c < 2; ++c) {
        AlarmCondition& cond = alarm.conditions[c];
        const int roi = ConditionRoi(n, c);
        const int old = cond.workingRoiIndex;
        // A bit the condition leaves behind goes, unless the other condition watches that ROI.
        if (old != roi && ValidRoi(old) && ConditionRoi(n, 1 - c) != old) ClearAlarmMark(old, n);
        if (roi >= 0) SetAlarmMark(roi, n);
        cond.workingRoiIndex = roi;
    }
}

void CameraAlarms::DriveSound(int n) {
    AlarmSlot& alarm = m_camera.m_alarms[n];
    AlarmRuntime& st = m_state[n];
    IAlarmSound* sound = m_sounds[n].get();
    if (alarm.useSound && !st.soundPlaying) {
        st.soundPlaying = 1;
        DebugTrace(L"alm[%d], sound - ON", n);
        const CString path = alarm.soundPath;
        const HWND owner = m_camera.GetOwner();
        // The file is looked for once the alarm's lock is let go: a slow or lost drive must not hold the dialog.
        if (!path.IsEmpty())
            Defer([sound, path, owner, n] {
                if (FileHelper::IsFile(path)) sound->Start(path, owner, WM_ALARM_SOUND_EVENT + UINT(n));
            });
    } else if (!alarm.useSound && st.soundPlaying) {
        Defer([sound] { sound->Stop(); });
        st.soundPlaying = 0;
    }
}

void CameraAlarms::TakeEndedJobs(int n) {
    const uint64_t ended = m_jobEnded[n].exchange(0);
    if (!ended) return;
    AlarmRuntime& st = m_state[n];
    st.jobRetry |= ended;
    st.jobEndedAt = Now();
    if (ended & kImageJobBit) st.imageOn = 0;
    if (ended & kCsvJobBit) st.csvOn = 0;
    for (int c = 0; c < 2; ++c) {
        if (st.roiCsvOn[c] && (ended & RoiJobBit(kRoiCsvJobShift, st.roiCsvJobRoi[c]))) {
            st.roiCsvOn[c] = 0;
            st.roiCsvJobRoi[c] = -1;
        }
        if (st.roiStatCsvOn[c] && (ended & RoiJobBit(kStatCsvJobShift, st.roiStatJobRoi[c]))) {
            st.roiStatCsvOn[c] = 0;
            st.roiStatJobRoi[c] = -1;
        }
    }
}

bool CameraAlarms::JobRetryWaits(int n, uint64_t bits) {
    AlarmRuntime& st = m_state[n];
    if (!(st.jobRetry & bits)) return false;
    // A folder that cannot be written would otherwise cost a job and its failure at every frame.
    if (!MoreThanElapsed(Now(), st.jobEndedAt, m_environment.ALM_INTERVAL)) return true;
    st.jobRetry &= ~bits;
    return false;
}

void CameraAlarms::DriveSingleJob(int n, OutputType type, int32_t chosen, int32_t& on, const wchar_t* what) {
    if (chosen && !on) {
        if (JobRetryWaits(n, JobBit(type, -1))) return;
        on = 1;
        Defer([this, type, n] { m_outputs.StartOutput(type, 1, -1, n, CString()); });
        DebugTrace(L"alm[%d], %s - ON", n, what);
    } else if (!chosen && on) {
        Defer([this, type, n] { m_outputs.StopOutput(type, -1, n); });
        on = 0;
        DebugTrace(L"alm[%d], %s - OFF", n, what);
    }
}

void CameraAlarms::DriveRoiJobs(int n, OutputType type, bool chosen, int32_t (&on)[2], int32_t (&jobRoi)[2],
                                const wchar_t* trace) {
    auto start = [this, type, n](int roi) {
        Defer([=, this] { m_outputs.StartOutput(type, 1, roi, n, CString()); });
    };
    auto stop = [this, type, n](int roi) { Defer([=, this] { m_outputs.StopOutput(type, roi, n); }); };
    for (int c = 0; c < 2; ++c) {
        const int other = 1 - c;
        const int roi = chosen ? ConditionRoi(n, c) : -1;
        if (roi >= 0) {
            if (on[c] && jobRoi[c] == roi) continue;
            if (!on[c] && JobRetryWaits(n, JobBit(type, roi))) continue;
            // Two jobs of one alarm on one ROI would make the same file in the same second: the conditions
            // share the job, which stops when neither watches its ROI any more.
            if (on[c] && !(on[other] && jobRoi[other] == jobRoi[c])) stop(jobRoi[c]);
            if (!(on[other] && jobRoi[other] == roi)) start(roi);
            if (!on[c] && c == 0 && trace) DebugTrace(trace, n);
            jobRoi[c] = roi;
            on[c] = 1;
        } else if (on[c]) {
            if (!(on[other] && jobRoi[other] == jobRoi[c])) stop(jobRoi[c]);
            on[c] = 0;
            jobRoi[c] = -1;
        }
    }
}

void CameraAlarms::DriveRecorder(int n, int recorder, int32_t chosen, int32_t& on) {
    const OutputType type = recorder == 0 ? OutputType::RECORDING : OutputType::AVI;
    const int flag = 1 << recorder;
    AlarmRuntime& st = m_state[n];
    if (on && (m_recorderEnded[n].fetch_and(~flag) & flag)) {
        on = 0;
        st.recorderRetry[recorder] = 1;
        st.recorderEndedAt[recorder] = Now();
    }
    if (chosen && !on) {
        // A folder that cannot be written would otherwise cost a start and a failure row at every frame.
        if (st.recorderRetry[recorder] &&
            !MoreThanElapsed(Now(), st.recorderEndedAt[recorder], m_environment.ALM_INTERVAL))
            return;
        st.recorderRetry[recorder] = 0;
        on = 1;
        m_recorderEnded[n].fetch_and(~flag);
        Defer([this, type, n] { m_outputs.StartOutput(type, 1, -1, n + 1, CString()); });
    } else if (!chosen && on) {
        Defer([this, type, n] { m_outputs.RecordOff(type, 1 << (n + 1)); });
        on = 0;
    }
}

void CameraAlarms::ApplyAlarmActions(bool on, int n) {
    CollectActions(on, n);
    RunDeferred();
}

void CameraAlarms::CollectActions(bool on, int n) {
    if (n < 0 || n >= kAlarmCount) return;
    if (!on) {
        ActionsOff(n);
        return;
    }
    AlarmSlot& alarm = m_camera.m_alarms[n];
    AlarmRuntime& st = m_state[n];
    UpdateMarks(n);
    TakeEndedJobs(n);
    const uint32_t shift = uint32_t(2 * n);
    m_camera.m_digitalRequest.fetch_and(~(3u << shift));
    m_camera.m_digitalRequest.fetch_or(DigitalBits(alarm.outputs) << shift);
    DriveSound(n);
    DriveSingleJob(n, OutputType::ALM_IMAGE, alarm.outputs.image, st.imageOn, L"image");
    DriveSingleJob(n, OutputType::ALM_CSV, alarm.outputs.csv, st.csvOn, L"CSV");
    DriveRoiJobs(n, OutputType::ALM_ROI_CSV, alarm.outputs.roiCsv != 0, st.roiCsvOn, st.roiCsvJobRoi,
                 L"alm[%d], roi CSV1 - ON");
    DriveRoiJobs(n, OutputType::ALM_STAT_CSV, alarm.outputs.roiStatCsv != 0, st.roiStatCsvOn, st.roiStatJobRoi,
                 nullptr);
    DriveRecorder(n, 0, alarm.outputs.recordQtf, st.recordingOn);
    DriveRecorder(n, 1, alarm.outputs.recordAvi, st.aviOn);
}

void CameraAlarms::ActionsOff(int n) {
    AlarmSlot& alarm = m_camera.m_alarms[n];
    AlarmRuntime& st = m_state[n];
    // Every mark the alarm set goes, also one of a condition switched off while raised.
    for (AlarmCondition& cond : alarm.conditions) {
        if (ValidRoi(cond.workingRoiIndex)) ClearAlarmMark(cond.workingRoiIndex, n);
        cond.workingRoiIndex = -1;
    }
    m_camera.m_digitalRequest.fetch_and(~(3u << uint32_t(2 * n)));
    if (st.soundPlaying || m_sounds[n]->IsPlaying()) {
        IAlarmSound* sound = m_sounds[n].get();
        Defer([sound] { sound->Stop(); });
        st.soundPlaying = 0;
    }
    if (st.imageOn) Defer([this, n] { m_outputs.StopOutput(OutputType::ALM_IMAGE, -1, n); });
    if (st.csvOn) Defer([this, n] { m_outputs.StopOutput(OutputType::ALM_CSV, -1, n); });
    st.imageOn = st.csvOn = 0;
    // Both conditions' jobs go: the one a shared job is left for goes below as well.
    DriveRoiJobs(n, OutputType::ALM_ROI_CSV, false, st.roiCsvOn, st.roiCsvJobRoi, nullptr);
    DriveRoiJobs(n, OutputType::ALM_STAT_CSV, false, st.roiStatCsvOn, st.roiStatJobRoi, nullptr);
    const int bit = 1 << (n + 1);
    if (st.recordingOn) Defer([this, bit] { m_outputs.RecordOff(OutputType::RECORDING, bit); });
    if (st.aviOn) Defer([this, bit] { m_outputs.RecordOff(OutputType::AVI, bit); });
    st.recordingOn = st.aviOn = 0;
    st.recorderRetry[0] = st.recorderRetry[1] = 0;
    m_recorderEnded[n] = 0;
    st.jobRetry = 0;
    m_jobEnded[n] = 0;
}

void CameraAlarms::ResetAll() {
    const COleDateTime now = m_clock.localNow ? m_clock.localNow() : COleDateTime::GetCurrentTime();
    for (int n = 0; n < kAlarmCount; ++n) {
        {
            ScopedLock guard(m_locks[n]);
            if (m_state[n].raised) CollectActions(false, n);
            ResetRuntime(n);
            m_resetRequest[n] = 0;
            AlarmSlot& alarm = m_camera.m_alarms[n];
            alarm.Reset();
            alarm.schedule.startDate = alarm.schedule.endDate = now;
            alarm.schedule.patternStart = alarm.schedule.patternEnd = now;
        }
        RunDeferred();
    }
}

void CameraAlarms::DriveDigitalOutputs() {
    const uint32_t request = m_camera.m_digitalRequest.load();
    const bool wanted[2] = {(request & 0x55u) != 0, (request & 0xAAu) != 0};
    std::atomic<int>* state[2] = {&m_camera.m_digitalOut1, &m_camera.m_digitalOut2};
    const uint16_t items[2] = {IRF_CONFIG_DIGITAL_OUT_1, IRF_CONFIG_DIGITAL_OUT_2};
    for (int k = 0; k < 2; ++k) {
        if (wanted[k] == (state[k]->load() != 0)) continue;
        DebugTrace(L"< ThermalCamera > Digital Alarm[ %d ] %s", k + 1, wanted[k] ? L"ON" : L"OFF");
        m_camera.SendCameraConfig(items[k], wanted[k] ? 1 : 0);
        *state[k] = wanted[k] ? 1 : 0;
    }
}
