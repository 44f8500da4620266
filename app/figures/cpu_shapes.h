#pragma once
// Shapes of the panes drawn on CPU pixels, for panes that compose their pictures on the CPU while the live frames
// come. A pixel takes a shape when its middle lies in it, middles on a left or top edge in and on a right or bottom
// edge out: the pixels Direct2D under Wine lights for the same figures (its geometry is not antialiased there), so a
// pane looks the same whichever way it was drawn. Colours are straight; opacity blends them over the picture.
#include "app/figures/pixel_blend.h"
#include "app/foundation/value_types.h"

#include <d2d1.h>

#include <cstdint>
#include <vector>

// A rounded rectangle filled, or stroked along its outline with width (half inside, half outside).
void FillRoundedRect(const PixelRows& picture, const D2D1_RECT_F& r, float radius, CLR colour, float opacity);
void StrokeRoundedRect(const PixelRows& picture, const D2D1_RECT_F& r, float radius, float width, CLR colour,
                       float opacity);

// An axis-aligned rectangle filled in colour, or each row in the colour of rows[y - firstRow] (opaque blue, green,
// red, alpha; the nearest end row beyond them).
void FillRect(const PixelRows& picture, const D2D1_RECT_F& r, CLR colour);
void FillRectRows(const PixelRows& picture, const D2D1_RECT_F& r, const std::vector<uint32_t>& rows, int firstRow);
// Its outline stroked width wide (half inside, half outside) with square corners.
void StrokeRect(const PixelRows& picture, const D2D1_RECT_F& r, float width, CLR colour);

// The pixels an aliased clip to r keeps: [left, right) x [top, bottom).
struct PixelSpan {
    int left = 0, top = 0, right = 0, bottom = 0;
};
PixelSpan AliasedClip(const D2D1_RECT_F& r, const PixelRows& picture);

// The area between a line running left to right (x never falling) and bottom, within clip, each column in the
// colour of columns[x - firstColumn] (opaque blue, green, red, alpha; the nearest end column beyond them).
void FillUnderLine(const PixelRows& picture, const std::vector<D2D1_POINT_2F>& line, float bottom,
                   const PixelSpan& clip, const std::vector<uint32_t>& columns, int firstColumn);
// The closed polygon's outline in colour, width wide but never thinner than a pixel, within clip.
void StrokePolygon(const PixelRows& picture, const std::vector<D2D1_POINT_2F>& points, float width, CLR colour,
                   const PixelSpan& clip);
