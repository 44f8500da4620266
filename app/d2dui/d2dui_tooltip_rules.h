#pragma once
// The tooltip window's rules apart from any window: which text a tooltip
// number shows, how that text splits into title and body, and where the
// window goes next to its anchor.
#include "mfc/cstring.h"

#include <windows.h>

#include <vector>

constexpr int kTooltipCount = 154;

// The language module's text id of a tooltip number; 0 outside the numbers.
UINT TooltipTextId(int number);
// "title@#body": true with both parts; any other count of separators leaves both untouched.
bool SplitTooltipText(const CString& text, CString& title, CString& body);
// The window rectangle for a content of w x h: above the anchor (placement 0) or below it (1 to 3), 5 larger
// on every side, then moved left or up to end 10 inside the first work area that holds its top-left corner
// but not all of it.
RECT PlaceTooltip(POINT anchor, int placement, int width, int height, const std::vector<RECT>& workAreas);
