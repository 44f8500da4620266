// The ROI statistics CSV: one file per job, a line appended at every tick, a header when the file is new.
#include <winsock2.h>

#include "app/camera/outputs/output_csv.h"

#include "app/camera/outputs/csv_format.h"
#include "app/camera/published_frame.h"
#include "app/camera/outputs/output_naming.h"
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"

#include <cstdio>

namespace {

// Takes Celsius. A unit other than 0 or 1 gives 0.0, so the column is still filled.
double StatTemperature(float c, int unit) {
    switch (unit) {
        case 0: return c;
        case 1: return CelsiusToFahrenheit(c);
        default: return 0.0;
    }
}

// A difference scales without the 32 degree offset: a deviation of 2.0 C is 3.6 F, whereas a
// temperature of 2.0 C is 35.6 F.
double StatDelta(float d, int unit) {
    switch (unit) {
        case 0: return d;
        case 1: return double(d * 1.8f);
        default: return 0.0;
    }
}

}  // namespace

// Builds one row without its line end, which Write adds. The order of the cells has to agree with
// Header(), which is written separately and only when the file is new.
std::string OutputROIStatisticCSV::Line(const SYSTEMTIME& t, int timestampFormat, int unit,
                                        const EngineROIStatistics& s, const EngineThermalCorrection& c) {
    // The date starts empty, so an unknown format leaves an empty first cell and the later columns
    // keep their places.
    char date[32] = "", clock[32];
    switch (timestampFormat) {
        case 0: snprintf(date, sizeof(date), "%04d/%02d/%02d", t.wYear, t.wMonth, t.wDay); break;
        case 1: snprintf(date, sizeof(date), "%02d/%02d/%04d", t.wDay, t.wMonth, t.wYear); break;
        case 2: snprintf(date, sizeof(date), "%02d/%02d/%04d", t.wMonth, t.wDay, t.wYear); break;
        default: break;
    }
    snprintf(clock, sizeof(clock), "%02d:%02d:%02d %03d", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    std::string line = date;
    line += ',';
    line += clock;
    for (double v : {StatTemperature(s.min, unit), StatTemperature(s.max, unit), StatTemperature(s.mean, unit)}) {
        line += ',';
        AppendFixed(line, v, 1);
    }
    line += ',';
    line += std::to_string(s.count);
    line += ',';
    AppendFixed(line, StatDelta(s.stdDev, unit), 1);
    line += ',';
    AppendFixed(line, c.emissivity, 2);
    line += ',';
    AppendFixed(line, c.atmosphereTemp, 1);
    line += ',';
    AppendFixed(line, c.transmission, 2);
    line += ',';
    AppendFixed(line, c.zeroOffset, 1);
    return line;
}

CString OutputROIStatisticCSV::MakeFileName(const SYSTEMTIME& t) const {
    const CString folder = KindFolder(m_basePath, t, L"CSV");
    CString name;
    if (!m_requestName.IsEmpty()) {
        // The request name's title, not the whole name: a full path would otherwise be embedded.
        name.Format(L"%s\\%s.csv", folder.GetString(),
                    SafeNamePart(FileHelper::GetFileTitleNoExt(m_requestName)).GetString());
        return name;
    }
    CString roiName;
    // An index outside the slots leaves the name empty, giving "()" in the file name.
    if (m_roi >= 0 && m_roi < kROISlotCount) roiName = m_camera->ROICopy(m_roi).record.name;
    const CString address = SourceNamePart(*m_camera);
    const CString roi = SafeNamePart(roiName);
    const CString clock = NameClock(t);
    if (IsAlarmJob())
        name.Format(L"%s\\%s_ALARM%d_StatROICSV(%s)_%s.csv", folder.GetString(), address.GetString(), AlarmNumber(),
                    roi.GetString(), clock.GetString());
    else
        name.Format(L"%s\\%s_StatROICSV(%s)_%s.csv", folder.GetString(), address.GetString(), roi.GetString(),
                    clock.GetString());
    return name;
}

int OutputROIStatisticCSV::Open(int periodic, const CString& basePath, const CString& requestName) {
    OutputBase::Open(periodic, basePath, requestName);
    // The name is made once for the job, so that each later Write appends to the same file; its
    // time is that of Open, not of the lines. The path is therefore set before any line exists.
    SetLastFile(MakeFileName(LocalNameTime()));
    if (m_periodic && !IsAlarmJob()) Report(20143, kStartRowColor, CString());
    return 1;
}

int OutputROIStatisticCSV::Write() {
    // A ROI index outside the slots, like a frame that cannot be copied below, returns 1 without a
    // line and without a failure report.
    if (m_roi < 0 || m_roi >= kROISlotCount) return 1;
    EngineROIStatistics stats{};
    // Only the statistics are taken inside the callback; formatting and file access wait until the
    // copy is over.
    if (!m_camera->Frame().Copy([&](const FrameSlot& slot) { stats = slot.rois[m_roi].stats; })) return 1;
    const EngineThermalCorrection correction = m_camera->ROICopy(m_roi).correction;
    EnvironmentMan& env = EnvironmentMan::GetInstance();
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::string text = Line(now, env.TIMESTAMP_FORMAT, env.TEMP_FORMAT, stats, correction) + "\r\n";

    // Repeated at every tick, so a folder removed during the job is made again.
    MakeFolder(m_folder);
    // Existence and size must be read before Open, which creates a missing file. The size is the
    // point to return to on failure: if 40 bytes of a new line reach a 1000 byte file, it is cut
    // back to 1000.
    const bool existed = FileHelper::IsFile(m_filePath);
    const uint64_t before = existed ? FileSize(m_filePath) : 0;
    OutputFile file;
    if (!file.Open(m_filePath, OutputFile::kAppend)) {
        ReportFailure(kCsvFailed);
        return 0;
    }
    // A file deleted during the job starts again with its header.
    if (!existed) file.Write(std::string(Header()) + "\r\n");
    file.Write(text);
    // The result of Close decides for the whole tick, header and line together.
    if (file.Close()) {
        m_hasLines = true;
        return 1;
    }
    // The lines written before stay; a line cut short does not, nor a file that held nothing else.
    if (existed) {
        TruncateFile(m_filePath, before);
    } else {
        DeleteFileW(m_filePath);
        // The file is gone, with any lines from before, so the finish row must not name it.
        m_hasLines = false;
    }
    ReportFailure(kCsvFailed);
    return 0;
}

void OutputROIStatisticCSV::Finish(HWND) {
    // The path is set from Open on and cannot show whether anything was written, so the flag
    // decides.
    if (!IsAlarmJob() && m_hasLines) Report(20144, kFinishRowColor, m_filePath);
}
