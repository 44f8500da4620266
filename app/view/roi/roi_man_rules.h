#pragma once
// The ROI manager's decisions as plain functions: which ROI the cursor hovers, and which context-menu items
// exist and are enabled. The manager feeds them the hit tests of its objects and the state of the camera.
#include <functional>
#include <vector>

// Hover search over the enabled slots 1..19 (enabled[i]) with the current selection (-1 none): handles
// first (while a ROI is selected only its own), then bodies (the selected one wins where bodies overlap).
// handleHit and bodyHit test the object of slot i.
int FindHoveredROI(const bool enabled[20], int selected, const std::function<bool(int)>& handleHit,
                   const std::function<bool(int)>& bodyHit);

// Context-menu command ids.
enum ROIMenuCommand {
    kROIMenuInsertVertex = 30000,
    kROIMenuDeleteVertex = 30001,
    kROIMenuCopy = 30002,
    kROIMenuDelete = 30003,
    kROIMenuProperties = 30004,
    kROIMenuCsvSnapshot = 30005,
    kROIMenuCsvStart = 30006,
    kROIMenuCsvStop = 30007,
    kROIMenuStatCsvStart = 30008,
    kROIMenuStatCsvStop = 30009,
};

struct ROIMenuState {
    int polygon = 0;
    int canInsert = 0;
    int canDelete = 0;
    int activeROIs = 0;
    int roiCsvRunning = 0;
    int statCsvRunning = 0;
};

// One row of the menu: a command with its text number, or a separator (command 0).
struct ROIMenuItem {
    int command = 0;
    int textId = 0;
    int enabled = 0;
};

std::vector<ROIMenuItem> BuildROIMenu(const ROIMenuState& state);
