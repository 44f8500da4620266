#pragma once
// Rectangles kept inside bounds and stepped between two states, as the toolkit's animated controls move.
#include "app/foundation/value_types.h"

namespace animation_geometry {

// The rectangle moved, size kept, to lie inside bounds; one larger than them ends at their right and bottom.
RectF FitRectInside(const RectF& rect, const RectF& bounds);
PointF ClampPointInRect(const PointF& point, const RectF& rect);
// Each side from + (to - from) * a / b; b = 0 gives to.
RectF LerpRect(const RectF& from, const RectF& to, int a, int b);
// Each 8-bit channel from + (to - from) * step / 10, step 0..10.
int LerpColor(int from, int to, int step);

}  // namespace animation_geometry
