/*
 * Decides when a label's values are read again, which active alarm is highlighted at a paint, and
 * how far the whole image reaches on screen. Ticks are subtracted as unsigned numbers, so the time
 * tests still hold when the millisecond counter wraps.
 */
#include "app/view/roi/roi_label.h"

#include "app/foundation/debug_trace.h"

bool LabelCache::NeedsRefresh(const float newKey[4], uint32_t now, int interval) {
    bool changed = false;
    for (int i = 0; i < 4; ++i)
        if (key[i] != newKey[i]) changed = true;
    auto store = [&] {
        for (int i = 0; i < 4; ++i) key[i] = newKey[i];
    };
    if (firstDraw) {
        firstDraw = 0;
        store();
        lastTick = now;
        return true;
    }
    if (changed) {
        store();
        lastTick = now;
        return true;
    }
    // A negative interval reads on every draw, like 0.
    if (interval < 0 || now - lastTick > static_cast<uint32_t>(interval)) {
        lastTick = now;
        return true;
    }
    return false;
}

void ROIAlarmBlink::Reset(uint32_t now) {
    index = -1;
    on = 0;
    visibleStart = now;
    hiddenStart = now;
}

int ROIAlarmBlink::Step(int active, uint32_t now) {
    // hiddenStart is left alone here, so a new alarm shows at once if the last hidden phase began
    // over 500 ms ago.
    if (active <= 0) {
        on = 0;
        index = -1;
        return -1;
    }
    if (!on) {
        // After Reset at tick 1000, a paint at 1500 still gives -1 and one at 1501 shows position
        // 0.
        if (now - hiddenStart > 500u) {
            on = 1;
            index = 0;
            visibleStart = now;
        } else {
            return -1;
        }
    } else if (now - visibleStart > 500u) {
        if (index + 1 < active) {
            ++index;
            visibleStart = now;
        } else {
            on = 0;
            index = 0;
            hiddenStart = now;
            return -1;
        }
    }
    // Alarms may have ended since the last paint: position 2 with two active goes back to 0.
    if (index < 0 || index >= active) index = 0;
    return index;
}

RectF ImageExtentOnScreen(const RectF& client, const RectF& zoom, float sx, float sy, int imageWidth, int imageHeight) {
    return RectF(client.left - zoom.left * sx, client.top - zoom.top * sy,
                 (static_cast<float>(imageWidth) - zoom.right) * sx + client.right,
                 (static_cast<float>(imageHeight) - zoom.bottom) * sy + client.bottom);
}
