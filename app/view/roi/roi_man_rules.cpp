/*
 * Picks the ROI under the cursor, trying handles before bodies so that a grab point over another
 * ROI's body can win, and builds the context menu's rows, both from the arguments alone with no
 * state kept.
 */
#include "app/view/roi/roi_man_rules.h"

int FindHoveredROI(const bool enabled[20], int selected, const std::function<bool(int)>& handleHit,
                   const std::function<bool(int)>& bodyHit) {
    for (int i = 1; i < 20; ++i) {
        if (!enabled[i] || !handleHit(i)) continue;
        if (selected < 0) return i;
        if (selected < 20 && enabled[selected] && handleHit(selected)) return selected;
    }
    for (int i = 1; i < 20; ++i) {
        if (!enabled[i] || !bodyHit(i)) continue;
        // With ROIs 3 and 7 overlapping under the cursor and 7 selected, i = 3 is hit first but 7
        // is returned; without a selection the answer is 3.
        if (selected >= 1 && selected < 20 && selected != i && enabled[selected] && bodyHit(selected)) return selected;
        return i;
    }
    return -1;
}

std::vector<ROIMenuItem> BuildROIMenu(const ROIMenuState& s) {
    std::vector<ROIMenuItem> items;
    if (s.polygon) {
        items.push_back({kROIMenuInsertVertex, 20014, s.canInsert ? 1 : 0});
        items.push_back({kROIMenuDeleteVertex, 20015, s.canDelete ? 1 : 0});
        items.push_back({});
    }
    // A copy needs a free slot among 1..19, so the row is disabled once 19 ROIs are active.
    items.push_back({kROIMenuCopy, 20016, s.activeROIs < 19 ? 1 : 0});
    items.push_back({kROIMenuDelete, 20017, 1});
    items.push_back({kROIMenuProperties, 20018, 1});
    items.push_back({});
    items.push_back({kROIMenuCsvSnapshot, 20019, 1});
    items.push_back({kROIMenuCsvStart, 20020, s.roiCsvRunning ? 0 : 1});
    items.push_back({kROIMenuCsvStop, 20021, s.roiCsvRunning ? 1 : 0});
    items.push_back({});
    items.push_back({kROIMenuStatCsvStart, 20074, s.statCsvRunning ? 0 : 1});
    items.push_back({kROIMenuStatCsvStop, 20075, s.statCsvRunning ? 1 : 0});
    return items;
}
