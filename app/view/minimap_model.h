#pragma once
// The minimap's outline of the image view's zoomed part, and the drag that moves it. Pure: the minimap's fit
// scales and the image size are passed in.
#include "app/foundation/value_types.h"

// The zoom rectangle (image pixels) in minimap client pixels; a left or top at exactly 0 moves to 1 so that
// the stroke stays visible.
RectF MinimapOutline(const RectF& zoom, float scaleX, float scaleY);
// Whether a press at p grabs the outline: the zoom rectangle truncated to whole pixels, scaled, edges included.
bool MinimapPressHits(const RectF& zoom, float scaleX, float scaleY, PointF p);
// The zoom rectangle after a drag: the outline's top-left at p - grab, back in image pixels, size kept,
// flush with any image edge it would cross.
RectF MinimapDrag(const RectF& zoom, float scaleX, float scaleY, PointF p, PointF grab, int width, int height);
