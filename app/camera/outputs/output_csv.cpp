// The shared file writing of the matrix, isotherm and ROI CSVs, and the matrix writer itself.
#include <winsock2.h>

#include "app/camera/outputs/output_csv.h"

#include "app/camera/outputs/csv_format.h"
#include "app/camera/published_frame.h"
#include "app/camera/outputs/output_naming.h"
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"

#include <cstring>

int CsvFileWriter::Write() {
    if (!CopyFrame()) return 1;
    DebugTrace(L" write seq : %d", int(m_frameNumber));
    const CString path = MakeFileName(LocalNameTime());
    MakeFolder(FolderOf(path));
    OutputFile file;
    // A file that cannot be opened (no folder, no rights, locked) or is cut short (a full disk, a lost drive)
    // ends the job with a failure row; a table cut short is not left behind as if it were whole, and the
    // finish row names only a file that was written.
    if (!file.Open(path, OutputFile::kCreate)) {
        ReportFailure(kCsvFailed);
        return 0;
    }
    WriteLines(file);
    if (!file.Close()) {
        DeleteFileW(path);
        ReportFailure(kCsvFailed);
        return 0;
    }
    SetLastFile(path);
    return 1;
}

CString CsvFileWriter::RequestFileName(const CString& folder, const CString& clock,
                                       const wchar_t* periodicSuffix) const {
    const CString title = SafeNamePart(FileHelper::GetFileTitleNoExt(m_requestName));
    CString name;
    if (m_periodic)
        name.Format(L"%s\\%s%s_%s.csv", folder.GetString(), title.GetString(), periodicSuffix, clock.GetString());
    else
        name.Format(L"%s\\%s.csv", folder.GetString(), title.GetString());
    return name;
}

int CsvFileWriter::TemperatureUnit() { return EnvironmentMan::GetInstance().TEMP_FORMAT; }

bool OutputCSV::CopyFrame() {
    m_width = m_camera->Width();
    m_height = m_camera->Height();
    const size_t pixels = size_t(m_width) * m_height;
    if (pixels == 0 || pixels > kMaxPixels) return false;
    m_temps.resize(pixels);
    return m_camera->Frame().Copy([&](const FrameSlot& slot) {
        m_frameNumber = slot.frameNumber;
        std::memcpy(m_temps.data(), slot.rois[0].temperatures.get(), pixels * sizeof(float));
    });
}

CString OutputCSV::MakeFileName(const SYSTEMTIME& t) const {
    const CString folder = KindFolder(m_basePath, t, L"CSV");
    const CString clock = NameClock(t);
    if (!m_requestName.IsEmpty()) return RequestFileName(folder, clock, L"");
    const CString address = SourceNamePart(*m_camera);
    CString name;
    if (IsAlarmJob())
        name.Format(L"%s\\%s_ALARM%d_%s.csv", folder.GetString(), address.GetString(), AlarmNumber(),
                    clock.GetString());
    else
        name.Format(L"%s\\%s_CSV_%s.csv", folder.GetString(), address.GetString(), clock.GetString());
    return name;
}

void OutputCSV::WriteLines(OutputFile& file) { WriteTable(file, [](float) { return true; }); }

void OutputCSV::Finish(HWND) {
    if (!IsAlarmJob() && !m_filePath.IsEmpty()) Report(20140, kFinishRowColor, m_filePath);
}
