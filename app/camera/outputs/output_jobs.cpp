// The job list and the pooled worker. The wait for a new frame also
// watches the job's three stop events (a paused file never brings one, and Close would wait for ever), a job
// started before the first frame takes frame number 0, the writer is stored under the list's lock, jobs are
// removed by serial number, and Close waits for the workers without holding the list's lock.
#include "app/camera/outputs/output_jobs.h"

#include "app/camera/published_frame.h"
#include "app/camera/camera_log.h"
#include "app/foundation/environment.h"
#include "app/foundation/thread_pool.h"
#include "common/pumping_wait.h"

#include <objbase.h>

namespace {

bool ValidRoi(int roi) { return roi >= 0 && roi < kROISlotCount; }

bool IsRoiCsv(OutputType type) { return type == OutputType::ROI_CSV || type == OutputType::ALM_ROI_CSV; }

bool Matches(const OutputJob& job, OutputType type, int roi, int alarm) {
    if (job.type != type || job.stopping) return false;
    switch (type) {
        case OutputType::STAT_CSV:
        case OutputType::ROI_CSV: return job.roi == roi;
        case OutputType::RECORDING:
        case OutputType::AVI: return true;
        case OutputType::ALM_IMAGE:
        case OutputType::ALM_CSV: return job.alarm == alarm;
        case OutputType::ALM_STAT_CSV:
        case OutputType::ALM_ROI_CSV: return job.alarm == alarm && job.roi == roi;
        default: return false;
    }
}

HANDLE NewAutoResetEvent() { return CreateEventW(nullptr, FALSE, FALSE, nullptr); }

struct ComScope {
    ComScope() : hr(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr)) CoUninitialize();
    }
    HRESULT hr;
};

}  // namespace

OutputJob::OutputJob()
    : endKeep(NewAutoResetEvent()),
      stop(NewAutoResetEvent()),
      stopNotify(NewAutoResetEvent()),
      closed(NewAutoResetEvent()) {}

OutputJob::~OutputJob() {
    DebugTrace(L"[ %s ] start", L"_output_info_::~_output_info_");
    endKeep.reset();
    stop.reset();
    stopNotify.reset();
    closed.reset();
    DebugTrace(L"[ %s ] end", L"_output_info_::~_output_info_");
    name.Empty();
    writer.Release();
}

OutputJobList::OutputJobList(ThermalCamera& camera, WriterFactory writers, EnvironmentMan* environment)
    : m_camera(camera),
      m_writers(std::move(writers)),
      m_environment(environment ? *environment : EnvironmentMan::GetInstance()) {}

OutputJobList::~OutputJobList() {
    EndAll();
    // The workers given up on still use their jobs and this list: they must be done before it goes.
    std::list<CountedPtr<OutputJob>> late;
    {
        ScopedLock guard(m_lock);
        late.swap(m_late);
    }
    for (const CountedPtr<OutputJob>& job : late) {
        CameraLog(L">> [E] < ThermalCamera > %s: waiting for its end before the job list goes.",
                  job->threadName.GetString());
        WaitForSingleObject(job->closed.get(), INFINITE);
    }
}

uint64_t OutputJobList::StartJob(OutputType type, int periodic, int roi, int kind, const CString& name) {
    if (int(type) < 0 || int(type) > int(OutputType::ALM_ROI_CSV) || type == OutputType::RECORDING ||
        type == OutputType::AVI)
        return 0;
    // Before the first frame there is no slot: the job starts from frame number 0.
    uint32_t frameNumber = 0;
    m_camera.Frame().Copy([&](const FrameSlot& slot) { frameNumber = slot.frameNumber; });
    DebugTrace(L"seq : %d", int(frameNumber));

    CountedPtr<OutputJob> job(new OutputJob());
    OutputJob* raw = job.get();
    raw->type = type;
    raw->periodic = periodic;
    raw->name = name;
    raw->roi = roi;
    raw->alarm = kind;
    raw->frameNumber = frameNumber;
    raw->owner = m_camera.GetOwner();
    raw->serial = m_nextSerial++;
    raw->threadName.Format(L"%s R(%d) A(%d) outputThread", OutputTypeName(type), roi, kind);
    CThreadEx<OutputJobList>* worker = CThreadPoolEx::GetInstance().CreateThread<OutputJobList>(raw->threadName);
    raw->thread = worker;
    const uint64_t serial = raw->serial;
    {
        // Moved, not copied: the counter of a job is only ever touched under the list's lock.
        ScopedLock guard(m_lock);
        m_jobs.push_back(std::move(job));
        // The ROI's mask is asked for only once the job is listed, under the lock that an ending job's release
        // takes: a release that runs meanwhile sees this job and leaves the bits on.
        if (ValidRoi(roi)) {
            if (type == OutputType::ROI_CSV) m_camera.SetROIConsumer(roi, 1, true);
            if (type == OutputType::ALM_ROI_CSV && kind >= 0 && kind < kAlarmCount) {
                m_camera.SetROIConsumer(roi, uint8_t(2 + kind), true);
                m_camera.SetROIConsumer(roi, 1, true);
            }
        }
    }
    if (worker->Run(this, &OutputJobList::outputThread, raw->threadName, 0, raw) == 0) {
        CameraLog(L">> [E] < ThermalCamera > %s could not start.", raw->threadName.GetString());
        SetEvent(raw->closed.get());
        ScopedLock guard(m_lock);
        m_jobs.remove_if([&](const CountedPtr<OutputJob>& j) { return j->serial == serial; });
        ReleaseConsumers(type, roi, kind);
        return 0;
    }
    return serial;
}

uint64_t OutputJobList::FindOutput(OutputType type, int roi, int alarm) {
    ScopedLock guard(m_lock);
    for (const CountedPtr<OutputJob>& job : m_jobs)
        if (Matches(*job, type, roi, alarm)) return job->serial;
    return 0;
}

bool OutputJobList::Stop(uint64_t serial, bool notify) {
    ScopedLock guard(m_lock);
    for (const CountedPtr<OutputJob>& job : m_jobs) {
        if (job->serial != serial || job->stopping) continue;
        job->stopping = true;
        SetEvent(notify ? job->stopNotify.get() : job->stop.get());
        return true;
    }
    return false;
}

bool OutputJobList::StopOutput(OutputType type, int roi, int alarm, bool notify) {
    ScopedLock guard(m_lock);
    for (const CountedPtr<OutputJob>& job : m_jobs) {
        if (!Matches(*job, type, roi, alarm)) continue;
        job->stopping = true;
        SetEvent(notify ? job->stopNotify.get() : job->stop.get());
        return true;
    }
    return false;
}

bool OutputJobList::IsRunning(uint64_t serial) {
    ScopedLock guard(m_lock);
    for (const CountedPtr<OutputJob>& job : m_jobs)
        if (job->serial == serial && !job->stopping) return true;
    return false;
}

size_t OutputJobList::Count() {
    ScopedLock guard(m_lock);
    return m_jobs.size();
}

void OutputJobList::EndAll() {
    std::list<CountedPtr<OutputJob>> jobs;
    {
        ScopedLock guard(m_lock);
        jobs.swap(m_jobs);
    }
    for (const CountedPtr<OutputJob>& job : jobs) SetEvent(job->endKeep.get());
    const ULONGLONG start = GetTickCount64();
    for (CountedPtr<OutputJob>& job : jobs) {
        const ULONGLONG spent = GetTickCount64() - start;
        const DWORD left = spent >= m_endWaitMs ? 0 : DWORD(m_endWaitMs - spent);
        // Nothing posted runs in the middle of a close: only what other threads send is served meanwhile.
        if (halvex::WaitServingSentMessages(job->closed.get(), left)) continue;
        CameraLog(L">> [E] < ThermalCamera > %s did not end in %lu ms, close goes on.", job->threadName.GetString(),
                  static_cast<unsigned long>(m_endWaitMs));
        ScopedLock guard(m_lock);
        m_late.push_back(std::move(job));
    }
    jobs.clear();
    ForgetClosedLateJobs();
    for (int i = 0; i < kROISlotCount; ++i)
        for (uint8_t bit = 1; bit < 2 + kAlarmCount; ++bit) m_camera.SetROIConsumer(i, bit, false);
}

void OutputJobList::ForgetClosedLateJobs() {
    ScopedLock guard(m_lock);
    m_late.remove_if([](const CountedPtr<OutputJob>& job) {
        // A job lands here only after its closed event was waited for in vain; signalled now, it is done.
        return job->closed && WaitForSingleObject(job->closed.get(), 0) == WAIT_OBJECT_0;
    });
}

bool OutputJobList::WaitsForNewFrame(OutputType type) {
    return type == OutputType::CSV || type == OutputType::ROI_CSV || type == OutputType::ALM_CSV ||
           type == OutputType::ALM_ROI_CSV;
}

int OutputJobList::WaitForNewFrame(OutputJob& job, HANDLE* events) {
    const bool roiMask = IsRoiCsv(job.type) && ValidRoi(job.roi);
    // Woken by each frame the camera publishes (a computed one too: a ROI's mask may come with it), else asleep.
    const halvex::HandleOwner published(NewAutoResetEvent());
    if (!published) return 1;
    const PublishedFrame frames = m_camera.Frame();
    frames.Listen(published.get());
    struct Listening {
        const PublishedFrame& frames;
        HANDLE event;
        ~Listening() { frames.StopListening(event); }
    } listening{frames, published.get()};
    HANDLE waits[4] = {events[0], events[1], events[2], published.get()};
    for (;;) {
        uint32_t frameNumber = 0, masksMade = 0;
        const bool published = m_camera.Frame().Copy([&](const FrameSlot& slot) {
            frameNumber = slot.frameNumber;
            masksMade = slot.masksMade;
        });
        if (published && frameNumber != job.frameNumber) {
            // A ROI file waits for a frame whose mask of its ROI was made (after the consumer bit was set);
            // a disabled ROI has none to wait for.
            if (!roiMask || (masksMade & (1u << job.roi)) || !m_camera.ROIEnabled(job.roi)) return -1;
        }
        const DWORD result = WaitForMultipleObjects(4, waits, FALSE, INFINITE);
        if (result < WAIT_OBJECT_0 + 3) return int(result - WAIT_OBJECT_0);
        // A failed wait would fail again at once.
        if (result != WAIT_OBJECT_0 + 3) return 1;
    }
}

void OutputJobList::ReleaseConsumers(OutputType type, int roi, int alarm) {
    if (!IsRoiCsv(type) || !ValidRoi(roi)) return;
    if (type == OutputType::ALM_ROI_CSV && alarm >= 0 && alarm < kAlarmCount) {
        bool other = false;
        for (const CountedPtr<OutputJob>& job : m_jobs)
            other |= job->type == type && job->roi == roi && job->alarm == alarm;
        if (!other) m_camera.SetROIConsumer(roi, uint8_t(2 + alarm), false);
    }
    bool anyRoiCsv = false;
    for (const CountedPtr<OutputJob>& job : m_jobs) anyRoiCsv |= IsRoiCsv(job->type) && job->roi == roi;
    if (!anyRoiCsv) m_camera.SetROIConsumer(roi, 1, false);
}

int OutputJobList::outputThread(void* param) {
    OutputJob& job = *static_cast<OutputJob*>(param);
    ComScope com;
    // Copies: after the closed event the job may be gone.
    const uint64_t serial = job.serial;
    const OutputType type = job.type;
    const int roi = job.roi, alarm = job.alarm;
    const CString threadName = job.threadName;
    const HWND owner = job.owner;
    HANDLE events[3] = {job.endKeep.get(), job.stop.get(), job.stopNotify.get()};

    OutputBase* writer = m_writers ? m_writers(job) : nullptr;
    {
        ScopedLock guard(m_lock);
        job.writer = CountedPtr<OutputBase>(writer);
    }
    int ended = -1;
    if (writer) {
        if (WaitsForNewFrame(type)) ended = WaitForNewFrame(job, events);
        writer->SetJob(OutputJobInfo{type, alarm, roi});
        if (!job.periodic) SetEvent(job.stop.get());
        if (ended < 0 && writer->Open(job.periodic, m_camera.GetOutputPath(), job.name)) {
            ULONGLONG t = GetTickCount64();
            if (writer->Write()) {
                for (;;) {
                    const ULONGLONG interval = ULONGLONG(std::max(0, m_environment.OUTPUT_INTERVAL.load()));
                    const ULONGLONG elapsed = GetTickCount64() - t;
                    const DWORD timeout = elapsed >= interval ? 0 : DWORD(interval - elapsed);
                    const DWORD result = WaitForMultipleObjects(3, events, FALSE, timeout);
                    if (result == WAIT_TIMEOUT) {
                        t = GetTickCount64();
                        if (!writer->Write()) break;
                        continue;
                    }
                    if (result < WAIT_OBJECT_0 + 3) ended = int(result - WAIT_OBJECT_0);
                    break;
                }
            }
        }
        if (ended == 1 || ended == 2) DebugTrace(L"[ %s ] stop signal. break!", threadName.GetString());
        if (ended == 2 && owner && ValidRoi(roi))
            PostMessageW(owner, WM_ROI_COMMAND, 6, m_camera.ROIToken(roi));
        writer->Finish(owner);
    }
    // An alarm's job that ended by itself lets its alarm ask again and say why, once.
    if (ended < 0 && OutputBase::IsAlarmType(type) && m_alarmJobEnded)
        m_alarmJobEnded(OutputJobInfo{type, alarm, roi}, writer ? writer->Failure() : 0);
    // The list is done with before the closed event: the list's owner may be waiting on it to let the list go.
    // A job still listed is kept until after the event, and let go with no list around it.
    CountedPtr<OutputJob> listed;
    if (ended != 0) {
        ScopedLock guard(m_lock);
        for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
            if ((*it)->serial != serial) continue;
            listed = std::move(*it);
            m_jobs.erase(it);
            break;
        }
        ReleaseConsumers(type, roi, alarm);
    }
    DebugTrace(L"[ %s ] ThreadClose ------------- EEEEE", threadName.GetString());
    // Neither the list nor a job it still holds is touched after this point.
    SetEvent(job.closed.get());
    return 1;
}
