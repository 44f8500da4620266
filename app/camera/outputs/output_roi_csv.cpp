// The ROI CSV: the pixels of one ROI's rectangle, a cell where its mask is set.
#include <winsock2.h>

#include "app/camera/outputs/output_csv.h"

#include "app/camera/outputs/csv_format.h"
#include "app/camera/published_frame.h"
#include "app/camera/outputs/output_naming.h"
#include "app/foundation/environment.h"

#include <algorithm>
#include <cstring>

int OutputROICSV::Open(int periodic, const CString& basePath, const CString& requestName) {
    OutputBase::Open(periodic, basePath, requestName);
    if (m_periodic && !IsAlarmJob()) Report(20142, kStartRowColor, CString());
    return 1;
}

bool OutputROICSV::CopyFrame() {
    if (m_roi < 0 || m_roi >= kROISlotCount) return false;
    const int w = int(m_camera->Width()), h = int(m_camera->Height());
    if (w <= 0 || h <= 0) return false;
    // The ROI dialog replaces these fields on the UI thread: they are read from one copy of the slot.
    const ROISlotCopy slot = m_camera->ROICopy(m_roi);
    m_name = slot.record.name;
    m_rect = slot.record.rect;
    const bool own = slot.Enabled() && slot.HasOwnCorrection();
    // The rectangle comes from settings and ROI-set files: only its part on the sensor is read.
    m_rect.left = std::max(m_rect.left, 0);
    m_rect.top = std::max(m_rect.top, 0);
    m_rect.right = std::min(m_rect.right, w - 1);
    m_rect.bottom = std::min(m_rect.bottom, h - 1);
    const int cols = m_rect.right - m_rect.left + 1, rows = m_rect.bottom - m_rect.top + 1;
    const size_t cells = cols > 0 && rows > 0 ? size_t(cols) * size_t(rows) : 0;
    m_temps.resize(cells);
    m_mask.resize(cells);
    return m_camera->Frame().Copy([&](const FrameSlot& frame) {
        m_frameNumber = frame.frameNumber;
        const float* temps = (own ? frame.rois[m_roi] : frame.rois[0]).temperatures.get();
        const uint8_t* mask = frame.rois[m_roi].mask.get();
        for (int r = 0; r < rows && cells; ++r) {
            const size_t from = size_t(m_rect.top + r) * size_t(w) + size_t(m_rect.left);
            std::memcpy(m_temps.data() + size_t(r) * cols, temps + from, size_t(cols) * sizeof(float));
            std::memcpy(m_mask.data() + size_t(r) * cols, mask + from, size_t(cols));
        }
    });
}

CString OutputROICSV::MakeFileName(const SYSTEMTIME& t) const {
    const CString folder = KindFolder(m_basePath, t, L"CSV");
    const CString clock = NameClock(t);
    if (!m_requestName.IsEmpty()) return RequestFileName(folder, clock, L"");
    const CString address = SourceNamePart(*m_camera);
    const CString roi = SafeNamePart(m_name);
    CString name;
    if (IsAlarmJob())
        name.Format(L"%s\\%s_ALARM%d_ROI(%s)_%s.csv", folder.GetString(), address.GetString(), AlarmNumber(),
                    roi.GetString(), clock.GetString());
    else
        name.Format(L"%s\\%s_ROI(%s)_%s.csv", folder.GetString(), address.GetString(), roi.GetString(),
                    clock.GetString());
    return name;
}

void OutputROICSV::WriteLines(OutputFile& file) {
    const int unit = EnvironmentMan::GetInstance().TEMP_FORMAT;
    const int cols = m_rect.right - m_rect.left + 1, rows = m_rect.bottom - m_rect.top + 1;
    if (cols <= 0 || rows <= 0) return;
    for (int r = 0; r < rows; ++r) {
        const float* temps = m_temps.data() + size_t(r) * cols;
        const uint8_t* mask = m_mask.data() + size_t(r) * cols;
        m_line.clear();
        for (int c = 0; c < cols; ++c) {
            if (c) m_line += ',';
            if (mask[c]) AppendCell(m_line, CellTemperature(temps[c], unit));
        }
        m_line += "\r\n";
        file.Write(m_line);
    }
}

void OutputROICSV::Finish(HWND) {
    // The consumer bit of the ROI's mask is given back by the job list, which knows whether another ROI CSV
    // job still needs it.
    if (!IsAlarmJob() && !m_filePath.IsEmpty()) Report(20145, kFinishRowColor, m_filePath);
}
