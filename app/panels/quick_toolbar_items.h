#pragma once
// The quick toolbar's table: its controls top to bottom with their ids, pictures and tooltips, what the ids
// mean, and what a frame-rate choice asks of the camera. Pure.
#include "app/d2dui/d2dui_tooltip_rules.h"

#include <windows.h>

#include <array>

enum QuickToolbarId : int {
    kToolSpot = 20020,  // 20020 + ROIKind for the six ROI tools
    kToolLine = 20021,
    kToolRectangle = 20022,
    kToolEllipse = 20023,
    kToolPolygon = 20024,
    kToolSpot3x3 = 20025,
    kToggleInvert = 20026,
    kToggleMirror = 20027,
    kToggleFlip = 20028,
    kToggleIndicator = 20029,
    kFrameRateCombo = 20030,
    kToggleAlarmFunction = 20031,
};

constexpr int kQuickToolbarPanel = 5000;
constexpr int kQuickToolbarControls = 12;
constexpr int kQuickToolbarTools = 6;
// The checked-state picture drawn over a checked button.
constexpr UINT kCheckedOverlayPng = 186;

struct QuickToolbarItem {
    int id;
    bool combo;
    UINT iconPng;
    int tooltip;
};
// Creation order = top to bottom; the separator follows the sixth.
extern const std::array<QuickToolbarItem, kQuickToolbarControls> kQuickToolbarItems;

// The tool of a ROIKind (0..5), -1 for any other kind.
int ToolIdOfKind(int roiKind);
// The ROIKind of a tool id, -1 for any other id.
int KindOfToolId(int id);
bool IsToolId(int id);
// The four view toggles and the alarm-function toggle: the ids SetItemState may apply.
bool IsToggleId(int id);

// The frame-rate combo's texts 20146..20155, index 0..9.
constexpr UINT kFrameRateFirstText = 20146;
constexpr int kFrameRateChoices = 10;
constexpr int kFrameRateDefault = 1;
// Index 0 sends camera command 4; 1..9 choose that frame rate (ThermalCamera::SetFrameRate); anything else
// does nothing.
struct FrameRateAction {
    int command = 0;  // 4, or 0 for none
    int choice = 0;   // 1..9, or 0 for none
};
FrameRateAction FrameRateActionOf(int index);
