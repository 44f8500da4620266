/*
 * Works out a tooltip's text id, its title and body, and its window rectangle from the arguments
 * alone, with no state kept between calls.
 */
#include "app/d2dui/d2dui_tooltip_rules.h"

UINT TooltipTextId(int number) {
    if (number < 0 || number >= kTooltipCount) return 0;
    // Two id ranges meet here: 102 gives 20360, 103 gives 30361, and the last number, 153, gives
    // 30411.
    return static_cast<UINT>(number <= 102 ? 20258 + number : 30361 + (number - 103));
}

bool SplitTooltipText(const CString& text, CString& title, CString& body) {
    const int first = text.Find(L"@#");
    if (first < 0) return false;
    if (text.Find(L"@#", first + 2) >= 0) return false;
    title = text.Left(first);
    body = text.Mid(first + 2);
    return true;
}

RECT PlaceTooltip(POINT a, int placement, int w, int h, const std::vector<RECT>& workAreas) {
    RECT r{a.x, a.y, a.x, a.y};
    if (placement == 0)
        r = RECT{a.x, a.y - h, a.x + w, a.y};
    else if (placement >= 1 && placement <= 3)
        r = RECT{a.x, a.y, a.x + w, a.y + h};
    InflateRect(&r, 5, 5);
    for (const RECT& area : workAreas) {
        const POINT topLeft{r.left, r.top};
        const bool whole = r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
        if (!PtInRect(&area, topLeft) || whole) continue;
        // With area.right 1920 and r.right 1930 the shift is -20, so r ends at 1910. Later areas
        // are tested against the moved rectangle.
        if (r.right > area.right) OffsetRect(&r, area.right - 10 - r.right, 0);
        if (r.bottom > area.bottom) OffsetRect(&r, 0, area.bottom - 10 - r.bottom);
    }
    return r;
}
