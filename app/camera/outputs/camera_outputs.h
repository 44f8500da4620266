#pragma once
// Everything the camera drives besides its pipeline, joined behind the camera's hooks: the four alarms, the
// output job list and the two recorders. The owner builds one beside its ThermalCamera and installs it with
// SetHooks; the camera itself never reaches this folder (it draws with Direct2D, a layer above the camera).
//
//     ThermalCamera camera;
//     CameraOutputs outputs(camera, services);
//     camera.SetHooks(&outputs);
//     outputs.CreateRecorders();
//     ...
//     camera.Release();   // before outputs go
#include "app/camera/alarms.h"
#include "app/camera/camera_links.h"
#include "app/camera/outputs/output_jobs.h"
#include "app/camera/outputs/recorder.h"

#include <memory>

class ThermalCamera;
struct RawFileSdk;

struct OutputServices {
    // Writers of the jobs; the real ones (writer_factory.cpp) when empty.
    OutputJobList::WriterFactory writers;
    AlarmSoundFactory sounds;
    AlarmClock clock;
    EnvironmentMan* environment = nullptr;
    // Qvlink's .qtf exports for the raw recorder; the library's own when null.
    const RawFileSdk* rawSdk = nullptr;
};

class CameraOutputs : public CameraHooks, public IOutputRequests {
public:
    explicit CameraOutputs(ThermalCamera& camera, OutputServices services = {});
    ~CameraOutputs() override;
    CameraOutputs(const CameraOutputs&) = delete;
    CameraOutputs& operator=(const CameraOutputs&) = delete;

    // ThermalCamera::CreateRecorders: the raw and AVI recorders (their threads start at the next Prepare).
    void CreateRecorders();

    // CameraHooks.
    void PrepareRecorders() override;
    void StopRecorders() override;
    // Both recorders asked to stop at once and waited for within limitMs in all (the end of a session has less
    // time than a close).
    void StopRecordersWithin(DWORD limitMs);
    static constexpr DWORD kRecordersStopMs = 2500;
    void EvaluateAlarms(bool newFrame) override { m_alarms->EvaluateAlarms(newFrame); }
    void DriveDigitalOutputs() override { m_alarms->DriveDigitalOutputs(); }
    void StopOutputJobs() override { m_jobs->EndAll(); }
    void ResetAlarms() override { m_alarms->ResetAll(); }
    bool AlarmRaised() override {
        for (int n = 0; n < kAlarmCount; ++n)
            if (m_alarms->Runtime(n).raised) return true;
        return false;
    }

    // IOutputRequests, also the owner's requests (toolbar, ROI and colour-bar menus).
    uint64_t StartOutput(OutputType type, int periodic, int roi, int kind, const CString& name) override;
    bool StopOutput(OutputType type, int roi, int alarm) override { return m_jobs->StopOutput(type, roi, alarm); }
    bool IsOutputRunning(OutputType type, int roi, int alarm) override;
    void RecordOff(OutputType type, int bit) override;

    CameraAlarms& Alarms() { return *m_alarms; }
    OutputJobList& Jobs() { return *m_jobs; }
    // Null before CreateRecorders.
    IRecorder* RawRecorder() { return m_raw.get(); }
    IRecorder* AviRecorder() { return m_avi.get(); }

private:
    IRecorder* RecorderOf(OutputType type);
    // A recording that could not start or ended by itself: the alarms among its requesters may ask again and
    // the owner gets WM_CAMERA_EVENT kCameraRecordingEnded with the type, so that its button shows it.
    void RecordingEnded(OutputType type, int mask);
    // An alarm's job ended by itself: the alarm may ask again, and the reason is said once per raise.
    void AlarmJobEnded(const OutputJobInfo& job, int failure);
    // Whether a failure row for these requesters (bit 0 the operator, bit n + 1 alarm n) is added: always for
    // the operator, once per cause and raise for alarms.
    bool FailureRowWanted(int textId, int requesters);
    void AddFailureRow(int textId, int requesters);

    ThermalCamera& m_camera;
    OutputServices m_services;
    std::unique_ptr<OutputJobList> m_jobs;
    std::unique_ptr<CameraAlarms> m_alarms;
    std::unique_ptr<IRecorder> m_raw;
    std::unique_ptr<IRecorder> m_avi;
};
