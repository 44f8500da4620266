#pragma once
// The four CSV writers: the temperature matrix, the pixels of one isotherm band, the pixels of one
// ROI (a new time-stamped file every tick) and a running log of one ROI's statistics (one file, appended).
// Each copies what it needs of the published slot first (under the slot's sequence) and formats from the
// copy, so no file mixes two frames.
#include "app/camera/frame_records.h"
#include "app/camera/outputs/csv_format.h"
#include "app/camera/outputs/output_base.h"
#include "app/camera/outputs/output_file.h"

#include <string>
#include <vector>


// What the matrix, isotherm and ROI writers share: a file made anew at each Write.
class CsvFileWriter : public OutputBase {
public:
    using OutputBase::OutputBase;
    int Write() override;

protected:
    // Copies the frame's data; false when nothing is published (no file this tick).
    virtual bool CopyFrame() = 0;
    virtual CString MakeFileName(const SYSTEMTIME& time) const = 0;
    // Writes the copied frame's lines.
    virtual void WriteLines(OutputFile& file) = 0;

    // The request-name forms shared by the matrix, isotherm and ROI files (periodic and one-shot).
    CString RequestFileName(const CString& folder, const CString& clock, const wchar_t* periodicSuffix) const;
    // TEMP_FORMAT now.
    static int TemperatureUnit();

    uint32_t m_frameNumber = 0;
    std::vector<float> m_temps;
    std::string m_line;
};

class OutputCSV : public CsvFileWriter {
public:
    explicit OutputCSV(ThermalCamera* camera) : CsvFileWriter(camera) {}
    void Finish(HWND owner) override;

protected:
    bool CopyFrame() override;
    CString MakeFileName(const SYSTEMTIME& time) const override;
    void WriteLines(OutputFile& file) override;
    // The copied frame as a table, a cell per pixel: its temperature in the display unit where
    // shown(its Celsius value) holds, else empty.
    template <class Shown>
    void WriteTable(OutputFile& file, Shown shown);

    uint32_t m_width = 0, m_height = 0;
};

template <class Shown>
void OutputCSV::WriteTable(OutputFile& file, Shown shown) {
    const int unit = TemperatureUnit();
    for (uint32_t y = 0; y < m_height; ++y) {
        const float* row = m_temps.data() + size_t(y) * m_width;
        m_line.clear();
        for (uint32_t x = 0; x < m_width; ++x) {
            if (x) m_line += ',';
            if (shown(row[x])) AppendCell(m_line, CellTemperature(row[x], unit));
        }
        m_line += "\r\n";
        file.Write(m_line);
    }
}

class OutputISOCSV : public OutputCSV {
public:
    OutputISOCSV(ThermalCamera* camera, int isotherm) : OutputCSV(camera), m_isotherm(isotherm) {}
    void Finish(HWND owner) override;

protected:
    bool CopyFrame() override;
    CString MakeFileName(const SYSTEMTIME& time) const override;
    void WriteLines(OutputFile& file) override;

private:
    int m_isotherm;
    float m_low = 0.0f, m_high = 0.0f;
};

// The band of an isotherm in Celsius: trackByColor maps its grey levels over [low, high] of the grey
// configuration; otherwise its own temperatures. Used whether or not the isotherm is enabled.
void IsothermCsvBand(const EngineIsothermConfigV2& iso, float greyLow, float greyHigh, float& low, float& high);

class OutputROICSV : public CsvFileWriter {
public:
    OutputROICSV(ThermalCamera* camera, int roi) : CsvFileWriter(camera), m_roi(roi) {}
    int Open(int periodic, const CString& basePath, const CString& requestName) override;
    void Finish(HWND owner) override;
    int GetROIIndex() const override { return m_roi; }

protected:
    bool CopyFrame() override;
    CString MakeFileName(const SYSTEMTIME& time) const override;
    void WriteLines(OutputFile& file) override;

private:
    int m_roi;
    ROIRect m_rect;  // clamped to the sensor; empty when right < left
    std::vector<uint8_t> m_mask;
    CString m_name;
};

class OutputROIStatisticCSV : public OutputBase {
public:
    OutputROIStatisticCSV(ThermalCamera* camera, int roi) : OutputBase(camera), m_roi(roi) {}
    int Open(int periodic, const CString& basePath, const CString& requestName) override;
    int Write() override;
    void Finish(HWND owner) override;
    int GetROIIndex() const override { return m_roi; }

    static const char* Header() {
        return "Date,Time(H:M:S MS),Min,Max,Mean,Pixels,Stdev,Emissivity,Atm temp.,Atm Trans,ZeroOffset";
    }
    // One line (without its end) for statistics s and correction c at local time t.
    static std::string Line(const SYSTEMTIME& t, int timestampFormat, int tempFormat, const EngineROIStatistics& s,
                            const EngineThermalCorrection& c);

private:
    CString MakeFileName(const SYSTEMTIME& time) const;
    int m_roi;
    // A line of this job is in the file (a file deleted after its first line failed holds none).
    bool m_hasLines = false;
};
