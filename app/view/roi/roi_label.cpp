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

void BlinkCycle::Reset(uint32_t now) {
    index = -1;
    on = 0;
    visibleStart = now;
    hiddenStart = now;
}

int BlinkCycle::Step(int active, uint32_t now) {
    if (active <= 0) {
        on = 0;
        index = -1;
        return -1;
    }
    if (!on) {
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
    if (index < 0 || index >= active) index = 0;
    return index;
}

RectF LabelBox(PointF anchor, int w, int h, float offset) {
    float left = anchor.x - static_cast<float>(w / 2);
    float top = anchor.y - static_cast<float>(h / 2) + offset;
    return RectF(left, top, left + static_cast<float>(w), top + static_cast<float>(h));
}

RectF ImageExtentOnScreen(const RectF& client, const RectF& zoom, float sx, float sy, int imageWidth, int imageHeight) {
    return RectF(client.left - zoom.left * sx, client.top - zoom.top * sy,
                 (static_cast<float>(imageWidth) - zoom.right) * sx + client.right,
                 (static_cast<float>(imageHeight) - zoom.bottom) * sy + client.bottom);
}

CString ValueLabel(const CString& name, float value, const CString& unit) {
    return FormatString(L"%s [%.1f%s]", name, double(value), unit);
}

CString RangeLabel(const CString& name, float maximum, float minimum, const CString& unit) {
    return FormatString(L"%s [\x25B2%.1f%s] [\x25BC%.1f%s]", name, double(maximum), unit, double(minimum), unit);
}

CString PixelLine(int x, int y) { return FormatString(L"\r\n[%d, %d]", x, y); }

CString BoxLine(int x, int y, int width, int height) {
    return FormatString(L"\r\nLT[%d, %d] RB[%d, %d] W[%d] H[%d]", x, y, x + width - 1, y + height - 1, width, height);
}

CString EndsLine(int x0, int y0, int x1, int y1) {
    return FormatString(L"\r\nPT1[%d, %d], PT2[%d, %d]", x0, y0, x1, y1);
}

CString CountLine(int count) { return FormatString(L"\r\nCOUNT[%d]", count); }
