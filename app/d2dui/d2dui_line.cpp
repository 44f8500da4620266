/*
 * Draws a straight line, as a filled rectangle where that covers the same area and through
 * DrawLine otherwise.
 */
#include "app/d2dui/d2dui_line.h"

#include <algorithm>

void FillLine(ID2D1RenderTarget* t, ID2D1Brush* brush, D2D1_POINT_2F a, D2D1_POINT_2F e, float width,
              ID2D1StrokeStyle* style) {
    const bool plain = !style || (style->GetDashStyle() == D2D1_DASH_STYLE_SOLID &&
                                  style->GetStartCap() == D2D1_CAP_STYLE_FLAT && style->GetEndCap() == D2D1_CAP_STYLE_FLAT);
    const float half = width / 2.0f;
    // From (50, 10) to (5, 10) at width 2 the rectangle is 5, 9, 50, 11; min and max allow either
    // direction.
    if (plain && a.y == e.y)
        t->FillRectangle(D2D1::RectF(std::min(a.x, e.x), a.y - half, std::max(a.x, e.x), a.y + half), brush);
    else if (plain && a.x == e.x)
        t->FillRectangle(D2D1::RectF(a.x - half, std::min(a.y, e.y), a.x + half, std::max(a.y, e.y)), brush);
    else
        t->DrawLine(a, e, brush, width, style);
}
