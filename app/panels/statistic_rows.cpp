/*
 * Produces the header, width and cell texts of the ROI statistics table, and converts between a
 * ROI index and the row key that stands for it. The functions keep no state; headers and widths
 * come from the constant column table, while StatisticRowTexts fills its cells by the same column
 * numbers.
 */
#include "app/panels/statistic_rows.h"

#include "app/foundation/text_format.h"
#include "app/panels/temperature_display.h"

#include <algorithm>

// An entry's position is its column number and must match the cell index in StatisticRowTexts; the
// entries marked true are those whose cells hold temperatures or temperature differences.
const std::array<StatisticColumn, kStatisticColumns> kStatisticColumnTable = {{
    {20003, 120, false},
    {20004, 150, true},
    {20005, 150, true},
    {20006, 100, true},
    {20007, 80, false},
    {20008, 100, true},
    {20009, 80, false},
    {20010, 120, true},
    {20011, 80, false},
    {20012, 100, true},
}};

CString StatisticHeaderText(int column, const TextLookup& texts, const CString& unit) {
    if (column < 0 || column >= kStatisticColumns || !texts) return CString();
    const StatisticColumn& c = kStatisticColumnTable[column];
    CString text = texts(c.textId);
    // A translated header is a format: only the unit goes in, any other conversion prints as written.
    return c.withUnit ? FormatText(text, {unit}) : text;
}

int StatisticColumnWidth(int column, int headerTextWidth) {
    if (column < 0 || column >= kStatisticColumns) return 0;
    // Room on both sides of the text inside the header's rounded frame.
    constexpr int kHeaderPadding = 20;
    // For column 0, a header 90 wide needs 110 and keeps the table's 120, while one 140 wide gets
    // 160.
    return std::max(kStatisticColumnTable[size_t(column)].width, headerTextWidth + kHeaderPadding);
}

// Deviation and zero offset are differences, so they scale without the 32 degree shift: a
// deviation of 2.0 shows as 3.6 under format 1.
std::array<CString, kStatisticColumns> StatisticRowTexts(const StatisticRowInput& row, int tempFormat) {
    std::array<CString, kStatisticColumns> cells;
    const EngineROIStatistics& s = row.stats;
    cells[0] = row.index == 0 ? CString(L"Image") : row.name;
    cells[1].Format(L"(%d, %d) %.1f", s.minX, s.minY, panels::DisplayTemperature(s.min, tempFormat));
    cells[2].Format(L"(%d, %d) %.1f", s.maxX, s.maxY, panels::DisplayTemperature(s.max, tempFormat));
    cells[3].Format(L"%.1f", panels::DisplayTemperature(s.mean, tempFormat));
    cells[4].Format(L"%d", s.count);
    if (row.kind == 0)
        cells[5] = L"0.0";
    else
        cells[5].Format(L"%.1f", panels::DisplayTemperatureDelta(s.stdDev, tempFormat));
    // This test comes before the one for index 0, so a whole image with its own correction shows
    // its own values.
    if (row.ownCorrection) {
        const EngineThermalCorrection& c = row.correction;
        cells[6].Format(L"%.2f", c.emissivity);
        cells[7].Format(L"%.1f", panels::DisplayTemperature(c.atmosphereTemp, tempFormat));
        cells[8].Format(L"%.2f", c.transmission);
        cells[9].Format(L"%.1f", panels::DisplayTemperatureDelta(c.zeroOffset, tempFormat));
    } else if (row.index == 0) {
        // The whole image without a correction of its own is measured under the calibration conditions.
        cells[6].Format(L"%.2f", 0.95f);
        cells[7].Format(L"%.1f", panels::DisplayTemperature(20.0f, tempFormat));
        cells[8].Format(L"%.2f", 1.0f);
        cells[9] = L"0.0";
    } else {
        for (int i = 6; i < 10; ++i) cells[i] = L"-";
    }
    return cells;
}

// Accepts just the form ROIKey writes, so each index has one key: "19" gives 1 * 10 + 9, while
// "07", "20" and an empty key are refused. On failure index is left unchanged.
bool ParseROIKey(const CString& key, int& index) {
    const int n = key.GetLength();
    if (n < 1 || n > 2 || (n == 2 && key[0] == L'0')) return false;
    int value = 0;
    for (int i = 0; i < n; ++i) {
        if (key[i] < L'0' || key[i] > L'9') return false;
        value = value * 10 + (key[i] - L'0');
    }
    if (value >= kROISlotCount) return false;
    index = value;
    return true;
}

CString ROIKey(int index) {
    CString key;
    key.Format(L"%d", index);
    return key;
}
