#include <winsock2.h>

#include "app/camera/outputs/camera_outputs.h"

#include "app/camera/outputs/output_base.h"
#include "app/camera/outputs/writer_factory.h"
#include "app/camera/thermal_camera.h"

CameraOutputs::CameraOutputs(ThermalCamera& camera, OutputServices services)
    : m_camera(camera), m_services(std::move(services)) {
    OutputJobList::WriterFactory writers = m_services.writers;
    if (!writers) writers = [this](const OutputJob& job) { return MakeWriter(m_camera, job); };
    m_jobs = std::make_unique<OutputJobList>(camera, std::move(writers), m_services.environment);
    m_alarms =
        std::make_unique<CameraAlarms>(camera, *this, m_services.sounds, m_services.clock, m_services.environment);
    m_jobs->SetAlarmJobEnded([this](const OutputJobInfo& job, int failure) { AlarmJobEnded(job, failure); });
}

CameraOutputs::~CameraOutputs() {
    StopRecorders();
    // The recorders' threads and the jobs' workers (a late one too) call into the alarms: they go first.
    m_avi.reset();
    m_raw.reset();
    m_jobs.reset();
}

void CameraOutputs::CreateRecorders() {
    if (!m_raw) {
        m_raw = MakeRawRecorder(m_camera, m_services.rawSdk, m_alarms.get());
        m_raw->SetEndedHandler([this](int mask) { RecordingEnded(OutputType::RECORDING, mask); });
        m_raw->SetFailureFilter([this](int textId, int mask) { return FailureRowWanted(textId, mask); });
    }
    if (!m_avi) {
        m_avi = MakeAviRecorder(m_camera);
        m_avi->SetEndedHandler([this](int mask) { RecordingEnded(OutputType::AVI, mask); });
        m_avi->SetFailureFilter([this](int textId, int mask) { return FailureRowWanted(textId, mask); });
    }
}

void CameraOutputs::RecordingEnded(OutputType type, int mask) {
    // Bit 0 is the operator's; bit n + 1 alarm n's.
    m_alarms->RecordingEnded(type, mask >> 1);
    if (HWND owner = m_camera.GetOwner())
        PostMessageW(owner, WM_CAMERA_EVENT, WPARAM(kCameraRecordingEnded), LPARAM(int(type)));
}

bool CameraOutputs::FailureRowWanted(int textId, int requesters) {
    if ((requesters & 1) || (requesters >> 1) == 0) return true;
    return m_alarms->FirstFailureOfRaise(requesters >> 1, textId);
}

void CameraOutputs::AddFailureRow(int textId, int requesters) {
    IHistoryList* history = m_camera.History();
    if (history && FailureRowWanted(textId, requesters)) history->AddReport(textId, kFailureRowColor, CString());
}

void CameraOutputs::AlarmJobEnded(const OutputJobInfo& job, int failure) {
    if (job.alarm < 0 || job.alarm >= kAlarmCount) return;
    m_alarms->JobEnded(job.type, job.alarm, job.roi);
    if (failure) AddFailureRow(failure, 1 << (job.alarm + 1));
}

void CameraOutputs::PrepareRecorders() {
    for (IRecorder* recorder : {m_raw.get(), m_avi.get()})
        if (recorder) recorder->Prepare();
}

void CameraOutputs::StopRecorders() { StopRecordersWithin(kRecordersStopMs); }

void CameraOutputs::StopRecordersWithin(DWORD limitMs) {
    // Side by side: a raw recorder that does not end must not keep the video from being finished (its index
    // written, without which a player shows no frames).
    StopRecordersTogether({m_raw.get(), m_avi.get()}, limitMs);
}

IRecorder* CameraOutputs::RecorderOf(OutputType type) {
    if (type == OutputType::RECORDING) return m_raw.get();
    if (type == OutputType::AVI) return m_avi.get();
    return nullptr;
}

uint64_t CameraOutputs::StartOutput(OutputType type, int periodic, int roi, int kind, const CString& name) {
    if (type == OutputType::RECORDING || type == OutputType::AVI) {
        const int bitIndex = kind != -1 ? kind : roi;
        // Requester bits are 0 (the operator) to 4 (alarm 3).
        if (bitIndex < 0 || bitIndex > kAlarmCount) return 0;
        IRecorder* recorder = RecorderOf(type);
        if (!recorder) return 0;
        // Only an open source (a connected camera or a recorded file) has frames to record, and only a
        // recorder whose thread runs records them.
        const bool open = m_camera.SourceOpen();
        if (!open || !recorder->RecordOn(1 << bitIndex)) {
            AddFailureRow(open ? kRecorderNotRunning : kRecordingNoSource, 1 << bitIndex);
            RecordingEnded(type, 1 << bitIndex);
        }
        return 0;
    }
    return m_jobs->StartJob(type, periodic, roi, kind, name);
}

bool CameraOutputs::IsOutputRunning(OutputType type, int roi, int alarm) {
    if (IRecorder* recorder = RecorderOf(type)) return recorder->GetMask() != 0;
    return m_jobs->FindOutput(type, roi, alarm) != 0;
}

void CameraOutputs::RecordOff(OutputType type, int bit) {
    if (IRecorder* recorder = RecorderOf(type)) recorder->RecordOff(bit);
}
