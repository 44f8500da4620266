/*
 * Splits the client rectangle into the main window's panels by arithmetic alone, with no window
 * calls and no kept state. ComputeMainLayout works down from the caption and in from the right
 * edge, then sizes the toolbar cells and the source information row from the room left. Find turns
 * a panel id into its rectangle in the finished result.
 */
#include "app/shell/main_layout.h"

#include <algorithm>

// The pointer leads into this object and is good only as long as the layout lives; an id that is
// not a panel gives null.
const RectF* MainLayout::Find(int panel) const {
    switch (panel) {
        case kToolbarPanel: return &toolbar;
        case kSourceBarPanel: return &sourceBar;
        case kToolColumnPanel: return &toolColumn;
        case kImageColumnPanel: return &imageColumn;
        case kColourBarPanel: return &colourBar;
        case kRightColumnPanel: return &rightColumn;
        case kStatisticsPanel: return &statistics;
        case kChartPanel: return &charts;
        default: return nullptr;
    }
}

MainLayout ComputeMainLayout(const RectF& client, float captionHeight, bool chartsShown, bool statisticsShown) {
    const float l = client.left, t = client.top, r = client.right, b = client.bottom;
    // A hidden panel takes zero width or height, so the same formulas serve every combination:
    // 1440 px wide with charts gives a = 360 and an image ending at 1440 - 360 - 380 = 700.
    const float a = chartsShown ? 0.25f * (r - l) : 0.0f;
    const float h = statisticsShown ? 220.0f : 0.0f;
    const float y1 = t + captionHeight + 80.0f;
    const float y2 = y1 + 60.0f;
    MainLayout m;
    m.toolbar = RectF(l, t + captionHeight, r, y1);
    m.sourceBar = RectF(l, y1 + 10.0f, r - a, y1 + 50.0f);
    m.toolColumn = RectF(l, y2, l + 60.0f, b - h);
    m.imageColumn = RectF(l + 60.0f, y2, r - a - 380.0f, b - h);
    m.colourBar = RectF(r - a - 380.0f, y2, r - a - 280.0f, b - h);
    m.rightColumn = RectF(r - a - 280.0f, y2 + 10.0f, r - a, b);
    m.statistics = RectF(l, b - h, r - a - 280.0f, b);
    m.charts = RectF(r - a, y1, r, b);
    // The toolbar panel's side margins (5 + 5) and the 13 gaps of 10 px between the 14 cells.
    const int room = static_cast<int>((r - l - 10.0f - 13 * 10.0f) / 14.0f);
    // A client 1440 px wide gives room for 92, held to 90; one of 1024 px gives 63.
    m.toolbarCell = std::clamp(room, 1, 90);
    // The right column's other fixed rows (35 + 160 + 10 + 35 + 10 + 35), its 7 gaps of 5 px and its bottom
    // margin of 10; the history list keeps at least 150 px.
    const int spare = static_cast<int>(m.rightColumn.bottom - m.rightColumn.top) - 285 - 35 - 10 - 150;
    // A right column 578 px high leaves 98 for this row; once spare falls under 80 the row stays
    // at 80 and the history list shrinks instead.
    m.sourceInfoRow = std::clamp(spare, 80, 260);
    return m;
}

SIZE MinimumWindowSize(SIZE workArea) {
    return SIZE{std::min<LONG>(1440, workArea.cx), std::min<LONG>(1000, workArea.cy)};
}
