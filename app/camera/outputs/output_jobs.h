#pragma once
// The camera's output jobs: each runs on a pooled worker, makes the writer of its kind, writes
// once or every OUTPUT_INTERVAL from the published frame slot and ends when told to or when writing fails.
// The list keeps the running jobs so that they can be found, stopped and waited for.
#include "app/camera/output_types.h"
#include "app/camera/outputs/output_base.h"
#include "app/foundation/counted_ptr.h"
#include "app/foundation/lock.h"
#include "app/foundation/thread_ex.h"
#include "common/owned.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>

class ThermalCamera;
class EnvironmentMan;

// _output_info_: one running job. The list holds it by CountedPtr, always under the list's lock.
struct OutputJob {
    OutputJob();
    ~OutputJob();
    OutputJob(const OutputJob&) = delete;
    OutputJob& operator=(const OutputJob&) = delete;

    OutputType type = OutputType(-1);
    // Set by the worker under the list's lock.
    CountedPtr<OutputBase> writer;
    IThreadEx* thread = nullptr;
    int periodic = 0;
    CString name;
    int roi = -1;
    uint32_t frameNumber = 0;
    HWND owner = nullptr;
    // Auto-reset: end-and-keep (Close), stop, stop-and-notify, closed (the worker's last act).
    halvex::HandleOwner endKeep, stop, stopNotify, closed;
    int alarm = -1;
    // Jobs are told apart by serial number, never by address: an address may be reused by a later job.
    uint64_t serial = 0;
    CString threadName;
    // Told to stop: no longer found, though its worker may still be finishing.
    bool stopping = false;
};

class OutputJobList {
public:
    // Makes the writer of a job, or null (the job then ends at once).
    using WriterFactory = std::function<OutputBase*(const OutputJob& job)>;

    // A job of an alarm that ended by itself (its writer could not open or write, or none was made), with the
    // writer's failure text (0 for none); called on the job's worker, before the job counts as closed.
    using AlarmJobEnded = std::function<void(const OutputJobInfo& job, int failure)>;

    OutputJobList(ThermalCamera& camera, WriterFactory writers, EnvironmentMan* environment = nullptr);
    ~OutputJobList();
    OutputJobList(const OutputJobList&) = delete;
    OutputJobList& operator=(const OutputJobList&) = delete;

    // A pooled job of any type but RECORDING and AVI; its serial, or 0 when none was started.
    uint64_t StartJob(OutputType type, int periodic, int roi, int kind, const CString& name);
    // The serial of the running job that matches, or 0: STAT_CSV and ROI_CSV by ROI, ALM_IMAGE and ALM_CSV by
    // alarm, ALM_STAT_CSV and ALM_ROI_CSV by alarm and ROI; IMAGE, CSV and ISO_CSV are never found.
    uint64_t FindOutput(OutputType type, int roi, int alarm);
    // Signals the job's stop event (notify: stop-and-notify, the owner then gets WM_ROI_COMMAND 6 with the
    // job's ROI slot); false when no such job runs.
    bool Stop(uint64_t serial, bool notify = false);
    bool StopOutput(OutputType type, int roi, int alarm, bool notify = false);
    bool IsRunning(uint64_t serial);
    bool IsROICsvRunning(int roi) { return FindOutput(OutputType::ROI_CSV, roi, -1) != 0; }
    bool IsROIStatCsvRunning(int roi) { return FindOutput(OutputType::STAT_CSV, roi, -1) != 0; }
    bool IsAlarmImageRunning(int alarm) { return FindOutput(OutputType::ALM_IMAGE, -1, alarm) != 0; }
    bool IsAlarmCsvRunning(int alarm) { return FindOutput(OutputType::ALM_CSV, -1, alarm) != 0; }
    bool IsAlarmRoiCsvRunning(int alarm, int roi) { return FindOutput(OutputType::ALM_ROI_CSV, roi, alarm) != 0; }
    bool IsAlarmStatCsvRunning(int alarm, int roi) { return FindOutput(OutputType::ALM_STAT_CSV, roi, alarm) != 0; }
    // Close step 8: every job ends on its end-and-keep event and the list is emptied. The wait has an end and
    // serves only the messages other threads send meanwhile; a job whose worker does not answer in time is
    // kept until it does, and the log says so.
    void EndAll();
    void SetAlarmJobEnded(AlarmJobEnded handler) { m_alarmJobEnded = std::move(handler); }
    // How long EndAll waits for the workers (tests: a shorter one).
    void SetEndWait(DWORD ms) { m_endWaitMs = ms; }
    size_t Count();

    // The pooled worker's procedure; param is the job.
    int outputThread(void* param);

private:
    static bool WaitsForNewFrame(OutputType type);
    // 0..2: the event that ended the wait; -1 when a new frame came.
    int WaitForNewFrame(OutputJob& job, HANDLE* events);
    // Who still needs ROI roi's mask (bit 1 for any ROI CSV job, bit 2 + k for alarm k's), after a job left.
    void ReleaseConsumers(OutputType type, int roi, int alarm);
    // The late jobs whose workers have closed are let go.
    void ForgetClosedLateJobs();

    ThermalCamera& m_camera;
    WriterFactory m_writers;
    EnvironmentMan& m_environment;
    CSection m_lock;
    std::list<CountedPtr<OutputJob>> m_jobs;
    // Jobs that EndAll gave up waiting for: their workers still use them.
    std::list<CountedPtr<OutputJob>> m_late;
    AlarmJobEnded m_alarmJobEnded;
    DWORD m_endWaitMs = 2500;
    std::atomic<uint64_t> m_nextSerial{1};
};
