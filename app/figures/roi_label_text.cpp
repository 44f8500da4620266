/*
 * Computes a label's box and formats its text; the coordinate lines begin with a line break, so
 * they can be appended directly to a value or range text.
 */
#include "app/figures/roi_label_text.h"

#include "app/foundation/debug_trace.h"

RectF LabelBox(PointF anchor, int w, int h, float offset) {
    // The halving is in integers: a width of 5 starts 2 left of the anchor.
    float left = anchor.x - static_cast<float>(w / 2);
    float top = anchor.y - static_cast<float>(h / 2) + offset;
    return RectF(left, top, left + static_cast<float>(w), top + static_cast<float>(h));
}

CString ValueLabel(const CString& name, float value, const CString& unit) {
    return FormatString(L"%s [%.1f%s]", name, double(value), unit);
}

CString RangeLabel(const CString& name, float maximum, float minimum, const CString& unit) {
    // Each hex escape ends at the percent sign; a hex digit placed there would be read as part of
    // it.
    return FormatString(L"%s [\x25B2%.1f%s] [\x25BC%.1f%s]", name, double(maximum), unit, double(minimum), unit);
}

CString PixelLine(int x, int y) { return FormatString(L"\r\n[%d, %d]", x, y); }

CString BoxLine(int x, int y, int width, int height) {
    // RB is the last pixel inside the box: x 10 with width 4 gives 13.
    return FormatString(L"\r\nLT[%d, %d] RB[%d, %d] W[%d] H[%d]", x, y, x + width - 1, y + height - 1, width, height);
}

CString EndsLine(int x0, int y0, int x1, int y1) {
    return FormatString(L"\r\nPT1[%d, %d], PT2[%d, %d]", x0, y0, x1, y1);
}

CString CountLine(int count) { return FormatString(L"\r\nCOUNT[%d]", count); }
