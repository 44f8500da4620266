#pragma once
// Where the main window's panels go for a client rectangle: the toolbar on
// top, the source bar under it, then the tool column, the image, the colour
// bar and the right-hand column side by side; the statistics table along the
// bottom and the chart column on the right take space only while shown.
#include "app/foundation/value_types.h"

#include <windows.h>

enum MainPanel : int {
    kToolbarPanel = 3000,
    kSourceBarPanel = 4000,
    kToolColumnPanel = 5000,
    kImageColumnPanel = 6000,
    kColourBarPanel = 7000,
    kRightColumnPanel = 8000,
    kStatisticsPanel = 10000,
    kChartPanel = 11000,
};

struct MainLayout {
    RectF toolbar, sourceBar, toolColumn, imageColumn, colourBar, rightColumn, statistics, charts;
    // Width of each of the 14 toolbar button cells: their full 90 px while they fit, narrower on a small
    // screen so that the last button still lies inside the window.
    int toolbarCell = 90;
    // Height of the source information row of the right column: its full 260 px while the history list
    // below it keeps room for a few rows, shorter on a low screen.
    int sourceInfoRow = 260;

    const RectF* Find(int panel) const;
};

// captionHeight: the toolkit dialog's caption; chartsShown and statisticsShown:
// the two panel switches of the toolbar.
MainLayout ComputeMainLayout(const RectF& client, float captionHeight, bool chartsShown, bool statisticsShown);

// The smallest window the layout is made for, but never more than the work area: a larger minimum would push
// the toolbar's right end and the bottom panels off a small screen.
SIZE MinimumWindowSize(SIZE workArea);
