#pragma once
// What the chart windows share with their creator: the chart kinds, the
// message a chart sends its parent, and small rules over the camera's ROI slots.
#include "app/camera/frame_records.h"

#include <windows.h>

#include <cstdint>

enum ChartViewType : int32_t {
    kChartHistogram = 0,
    kChartProfile = 1,
    kChartTimePlot = 2,
    kChartOcilloscope = 3,
};

inline bool IsValidChartType(int type) { return type >= kChartHistogram && type <= kChartOcilloscope; }

// Posted by a chart window to its parent.
constexpr UINT WM_CHART_COMMAND = WM_USER + 4;
// wParam of WM_CHART_COMMAND.
enum ChartCommand : int {
    kChartCommandPopOut = 0,  // lParam: the sender's ChartViewType
    kChartCommandClose = 1,   // lParam: the sender's window handle
};

// The chart asks for itself to be closed / a pop-out of its kind to be opened.
struct ChartCommandMessage {
    WPARAM wParam;
    LPARAM lParam;
};
inline ChartCommandMessage PopOutCommand(int type) { return {kChartCommandPopOut, static_cast<LPARAM>(type)}; }
inline ChartCommandMessage CloseCommand(HWND chart) { return {kChartCommandClose, reinterpret_cast<LPARAM>(chart)}; }

// Dialog templates of the chart windows.
constexpr UINT kDockedChartTemplate = 213;
constexpr UINT kPopOutChartTemplate = 193;

// The slot's own correction is in force: its flag is set and any value differs from the calibration
// conditions (a NaN differs).
template <class Slot>
inline bool HasUserTempCorrection(const Slot& slot) {
    return slot.HasOwnCorrection();
}

// A ROI index from the camera or a creator, in range or 0 (the whole image).
inline int ValidChartROI(int roi) { return roi >= 0 && roi < kROISlotCount ? roi : 0; }
