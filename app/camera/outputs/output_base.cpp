/*
 * Shared groundwork for output jobs: Open stores the job's parameters and the history that Report
 * and ReportFailure later write to, so it has to run before either can add a row.
 */
#include <winsock2.h>

#include "app/camera/outputs/output_base.h"

#include "app/camera/outputs/output_naming.h"
#include "app/camera/thermal_camera.h"
#include "app/foundation/file_helper.h"

CString SourceNamePart(ThermalCamera& camera) {
    const CString source = camera.FileMode() ? FileHelper::GetFileTitleNoExt(camera.GetSourceFilePath())
                                                    : camera.GetConnectAddress();
    return SafeNamePart(source);
}

int OutputBase::Open(int periodic, const CString& basePath, const CString& requestName) {
    m_periodic = periodic;
    m_basePath = basePath;
    m_requestName = requestName;
    // Null without a camera; Report then drops its rows silently.
    m_history = m_camera ? m_camera->History() : nullptr;
    return 1;
}

void OutputBase::Finish(HWND) {}

bool OutputBase::IsAlarmType(OutputType type) {
    switch (type) {
        case OutputType::ALM_IMAGE:
        case OutputType::ALM_CSV:
        case OutputType::ALM_ROI_CSV:
        case OutputType::ALM_STAT_CSV: return true;
        default: return false;
    }
}

void OutputBase::SetLastFile(const CString& path) {
    m_filePath = path;
    // Derived from the same path, so folder and file stay in step.
    m_folder = FolderOf(path);
}

void OutputBase::Report(int textId, int color, const CString& path) const {
    if (m_history) m_history->AddReport(textId, color, path);
}

void OutputBase::ReportFailure(int textId) {
    m_failure = textId;
    // An alarm job's failure adds no history row; it is kept only in m_failure.
    if (!IsAlarmJob()) Report(textId, kFailureRowColor, CString());
}
