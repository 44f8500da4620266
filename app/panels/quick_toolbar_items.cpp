/*
 * Holds the bar's control table, in screen order rather than id order, and the range checks behind
 * its ids.
 */
#include "app/panels/quick_toolbar_items.h"

const std::array<QuickToolbarItem, kQuickToolbarControls> kQuickToolbarItems = {{
    {kToolSpot, false, 159, 32},
    {kToolSpot3x3, false, 204, 33},
    {kToolLine, false, 177, 34},
    {kToolRectangle, false, 183, 35},
    {kToolEllipse, false, 163, 36},
    {kToolPolygon, false, 181, 37},
    {kToggleInvert, false, 171, 38},
    {kToggleMirror, false, 179, 39},
    {kToggleFlip, false, 165, 40},
    {kToggleIndicator, false, 187, 41},
    {kFrameRateCombo, true, 169, 42},
    {kToggleAlarmFunction, false, 334, 43},
}};

// Kind 5 gives 20025; 6 or -1 gives -1.
int ToolIdOfKind(int roiKind) { return roiKind >= 0 && roiKind < kQuickToolbarTools ? kToolSpot + roiKind : -1; }

int KindOfToolId(int id) { return IsToolId(id) ? id - kToolSpot : -1; }

bool IsToolId(int id) { return id >= kToolSpot && id < kToolSpot + kQuickToolbarTools; }

// The alarm toggle is tested apart because the combo's id, 20030, lies between it and the view
// toggles.
bool IsToggleId(int id) { return (id >= kToggleInvert && id <= kToggleIndicator) || id == kToggleAlarmFunction; }

// Index 3 gives choice 3; -1 or 10 leaves both fields 0.
FrameRateAction FrameRateActionOf(int index) {
    FrameRateAction action;
    if (index == 0)
        action.command = 4;
    else if (index >= 1 && index < kFrameRateChoices)
        action.choice = index;
    return action;
}
