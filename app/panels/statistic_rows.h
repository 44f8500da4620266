#pragma once
// The statistics table's texts: the column headers and one row's ten cells from a ROI's frame result and
// correction. Pure: no window, no camera.
#include "app/camera/frame_records.h"
#include "app/panels/panel_texts.h"

#include <array>

constexpr int kStatisticColumns = 10;

struct StatisticColumn {
    UINT textId;
    int width;
    // The header text is a format taking the unit text.
    bool withUnit;
};
extern const std::array<StatisticColumn, kStatisticColumns> kStatisticColumnTable;

// The header of a column (0..9); empty for any other.
CString StatisticHeaderText(int column, const TextLookup& texts, const CString& unit);
// A column's width: its width in the table, or more where its header (of that text width) needs it to show whole.
int StatisticColumnWidth(int column, int headerTextWidth);

// What one row shows of a ROI.
struct StatisticRowInput {
    int index = 0;  // the ROI slot, 0 the whole image
    int kind = 0;   // ROIKind; 0 is a spot
    CString name;   // shown for every ROI but 0
    EngineROIStatistics stats{};
    EngineThermalCorrection correction{0.95f, 20.0f, 1.0f, 0.0f};
    bool ownCorrection = false;  // ROISlot::HasOwnCorrection
};

std::array<CString, kStatisticColumns> StatisticRowTexts(const StatisticRowInput& row, int tempFormat);

// The ROI index a row key ("%d") names; false for anything but a whole number 0..19.
bool ParseROIKey(const CString& key, int& index);
CString ROIKey(int index);
