/*
 * Builds the title and content pairs for a live camera or an opened recording, in display order.
 * CameraInfoRows and RecordingInfoRows assemble them from small formatting functions that share no
 * state, taking wording from the lookup passed in and temperatures through DisplayTemperature. Row
 * order matters beyond appearance, because the live refresh addresses rows by the position
 * constants in the header.
 */
#include "app/panels/source_info_rows.h"

#include "app/panels/temperature_display.h"
#include "qvlink/qvlink.h"

namespace {

constexpr UINT kNoValueText = 20116;

CString TextOrNone(const CString& text, const TextLookup& texts) { return text.IsEmpty() ? texts(kNoValueText) : text; }

CString SecurityText(int securityMode, const TextLookup& texts) { return texts(securityMode ? 20112 : 20111); }

}  // namespace

// The result indexes kSizes in SensorText, so both orders must agree; -1 makes SensorText fall
// back to the no-value text.
int SensorCodeOfModel(int modelCode) {
    switch (modelCode) {
        case IRF_MODEL_ALDER: return 0;
        case IRF_MODEL_BIRCH: return 1;
        case IRF_MODEL_CEDAR: return 2;
        default: return -1;
    }
}

CString SensorText(int sensorCode, const TextLookup& texts) {
    static const wchar_t* const kSizes[3] = {L"384*288", L"640*480", L"1024*768"};
    if (sensorCode >= 0 && sensorCode < 3) return kSizes[sensorCode];
    return texts(kNoValueText);
}

// The unit is only appended, so it must match tempFormat: 20 to 100 degrees under format 1 gives
// 68.0 and 212.0.
CString RangeText(float lowCelsius, float highCelsius, int tempFormat, const CString& unit) {
    CString text;
    text.Format(L"%.1f%ls ~ %.1f%ls", DisplayTemperature(lowCelsius, tempFormat), unit.GetString(),
                DisplayTemperature(highCelsius, tempFormat), unit.GetString());
    return text;
}

CString FrameRateText(float received, float processed) {
    CString text;
    text.Format(L"N: %.2f,   D: %.2f", received, processed);
    return text;
}

// Month 3 and day 9 begin as 09/03 under setting 1 and as 03/09 under setting 2.
CString RecordingDateText(int timestampFormat, const int t[6]) {
    CString text;
    switch (timestampFormat) {
        case 0: text.Format(L"%04d/%02d/%02d %02d:%02d:%02d", t[0], t[1], t[2], t[3], t[4], t[5]); break;
        case 1: text.Format(L"%02d/%02d/%04d %02d:%02d:%02d", t[2], t[1], t[0], t[3], t[4], t[5]); break;
        case 2: text.Format(L"%02d/%02d/%04d %02d:%02d:%02d", t[1], t[2], t[0], t[3], t[4], t[5]); break;
        default: break;
    }
    return text;
}

CString FileSizeText(uint64_t bytes) {
    static const wchar_t* const kUnits[4] = {L"byte", L"KB", L"MB", L"GB"};
    int shifts = 0;
    // The comparison is strict and each shift drops the remainder: 1024 stays "1024 byte", 1025
    // becomes "1 KB" and 1048576 stops at "1024 KB". The limit of three shifts keeps the index
    // inside kUnits.
    while (bytes > 1024 && shifts < 3) {
        bytes >>= 10;
        ++shifts;
    }
    CString text;
    text.Format(L"%llu %ls", static_cast<unsigned long long>(bytes), kUnits[shifts]);
    return text;
}

std::vector<InfoRow> CameraInfoRows(const CameraFacts& c, int tempFormat, const CString& unit,
                                    const TextLookup& texts) {
    // The reference below may bind to this object, so it has to live until the rows are built.
    const CameraInfoTexts none;
    const CameraInfoTexts& info = c.info ? *c.info : none;
    // The range must stay at position 5 and the rates at 6, as kCameraRangeRow and kCameraRateRow
    // say.
    return {
        {20110, SecurityText(c.securityMode, texts)},
        {20109, TextOrNone(info.macAddress, texts)},
        {20113, TextOrNone(info.firmwareVersion, texts)},
        {20114, TextOrNone(info.ipAddress, texts)},
        {20115, SensorText(c.sensorCode, texts)},
        {20117, RangeText(c.rangeLow, c.rangeHigh, tempFormat, unit)},
        {20118, FrameRateText(c.receivedRate, c.processedRate)},
    };
}

std::vector<InfoRow> RecordingInfoRows(const RecordingFacts& r, int tempFormat, int timestampFormat,
                                       const CString& unit, const TextLookup& texts) {
    CString frames, size;
    frames.Format(L"%d", r.frameCount);
    size.Format(L"%d*%d", r.width, r.height);
    // The date must stay at position 2, which is kRecordingDateRow.
    return {
        {20119, texts(20121)},
        {20110, SecurityText(r.securityMode, texts)},
        {20120, RecordingDateText(timestampFormat, r.dateTime)},
        {20123, FileSizeText(r.fileSize)},
        {20122, frames},
        {20115, size},
        {20117, RangeText(r.rangeLow, r.rangeHigh, tempFormat, unit)},
    };
}
