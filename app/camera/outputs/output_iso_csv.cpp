// The isotherm CSV: the matrix with only the pixels inside one isotherm's band.
#include <winsock2.h>

#include "app/camera/outputs/output_csv.h"

#include "app/camera/outputs/csv_format.h"
#include "app/camera/outputs/output_naming.h"
#include "app/camera/thermal_camera.h"

void IsothermCsvBand(const EngineIsothermConfigV2& iso, float greyLow, float greyHigh, float& low, float& high) {
    // Levels 0 to 255 map linearly onto the grey range: with greyLow 20 and greyHigh 40, level 51
    // gives 20 + 51 * 20 / 255 = 24.
    if (iso.trackByColor) {
        low = greyLow + float(iso.levelMin) * (greyHigh - greyLow) / 255.0f;
        high = greyLow + float(iso.levelMax) * (greyHigh - greyLow) / 255.0f;
    } else {
        low = iso.tempMin;
        high = iso.tempMax;
    }
}

bool OutputISOCSV::CopyFrame() {
    // Keeps a bad index away from the isotherms array; false only skips this tick's file, and
    // Write still returns 1.
    if (m_isotherm < 0 || m_isotherm >= kIsothermCount) return false;
    const ImageSnapshot im = m_camera->ImageCopy();
    // Read anew for each file, so a band changed during a periodic job applies from the next one.
    IsothermCsvBand(im.isotherms[m_isotherm].config, im.agc.low, im.agc.high, m_low, m_high);
    return OutputCSV::CopyFrame();
}

CString OutputISOCSV::MakeFileName(const SYSTEMTIME& t) const {
    const CString folder = KindFolder(m_basePath, t, L"CSV");
    const CString clock = NameClock(t);
    if (!m_requestName.IsEmpty()) return RequestFileName(folder, clock, L"_iso");
    CString name;
    name.Format(L"%s\\%s_iso%d_%s.csv", folder.GetString(), SourceNamePart(*m_camera).GetString(), m_isotherm,
                clock.GetString());
    return name;
}

// Both ends of the band count as inside; a pixel outside it, or a NaN, leaves an empty cell, so
// columns stay aligned.
void OutputISOCSV::WriteLines(OutputFile& file) {
    // The band is tested on the Celsius value; the cell shows it in the display unit.
    WriteTable(file, [low = m_low, high = m_high](float celsius) { return celsius >= low && celsius <= high; });
}

void OutputISOCSV::Finish(HWND) {
    if (!m_filePath.IsEmpty()) Report(20141, kFinishRowColor, m_filePath);
}
