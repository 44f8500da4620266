#pragma once
// The timing and placement rules every ROI label shares: when the shown values are read again, the 500 ms
// alarm blink, and where the label box goes. Pure; ticks are passed in.
#include "app/figures/roi_label_text.h"
#include "app/foundation/value_types.h"
#include "mfc/cstring.h"

#include <cstdint>

// The label values of a ROI are read again on the first draw, at once when the ROI's screen geometry (key)
// changed, and otherwise only when more than `interval` ms have passed since the last read.
struct LabelCache {
    float key[4] = {};
    uint32_t lastTick = 0;
    int firstDraw = 1;

    // Whether to read the values now; updates the key and the tick as the rule says.
    bool NeedsRefresh(const float newKey[4], uint32_t now, int interval);
};

// The alarm highlight of a ROI: each active alarm shown for 500 ms in turn, then 500 ms of nothing.
struct ROIAlarmBlink {
    int index = -1;  // the alarm shown, as a position among the active ones
    int on = 0;
    uint32_t visibleStart = 0;
    uint32_t hiddenStart = 0;

    void Reset(uint32_t now);
    // One evaluation at a paint with `active` alarms; the position to draw, or -1 for nothing.
    int Step(int active, uint32_t now);
};

// The image's extent on screen: the client rectangle grown by what the zoom cuts away.
RectF ImageExtentOnScreen(const RectF& client, const RectF& zoom, float zoomScaleX, float zoomScaleY, int imageWidth,
                          int imageHeight);
