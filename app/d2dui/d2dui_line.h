#pragma once
// Straight lines without path geometries. Wine's Direct2D keeps memory for every path geometry it
// makes, DrawLine's own included, for as long as the process lives; lines drawn on every frame
// would make the process grow without end. Axis-aligned segments are filled as rectangles of the
// stroke's width instead, which covers the same area as DrawLine with flat caps.
#include <d2d1.h>

// Draws a to e like DrawLine(a, e, brush, width, style). Axis-aligned segments with no stroke style
// or a solid one with flat caps are filled as rectangles; slanted and dashed lines go to DrawLine.
void FillLine(ID2D1RenderTarget* t, ID2D1Brush* brush, D2D1_POINT_2F a, D2D1_POINT_2F e, float width,
              ID2D1StrokeStyle* style = nullptr);
