#pragma once
// Shapes of the panes drawn on CPU pixels, for panes that compose their pictures on the CPU while the live frames
// come. Antialiased shapes light each pixel by its coverage (the share of the pixel inside the shape), as Direct2D
// draws geometry on Windows; Wine's Direct2D does not antialias geometry, so under Wine these look smoother than
// the Direct2D drawing beside them. Aliased shapes light a pixel when its middle lies inside (middles on a left or
// top edge in, on a right or bottom edge out), as Direct2D's aliased mode does everywhere. Colours are straight;
// opacity and coverage blend them over the picture.
#include "app/figures/pixel_blend.h"
#include "app/foundation/value_types.h"

#include <d2d1.h>

#include <cstdint>
#include <vector>

enum class Edges { Aliased, Antialiased };

// The share of a pixel on the inner side of a straight edge whose normal is (nx, ny) (unit length, pointing out
// of the shape), when the pixel's middle lies inside by `inside` pixels (negative: outside).
float EdgeCoverage(float inside, float nx, float ny);

// A rounded rectangle filled, or stroked along its outline with width (half inside, half outside); antialiased.
void FillRoundedRect(const PixelRows& picture, const D2D1_RECT_F& r, float radius, CLR colour, float opacity);
void StrokeRoundedRect(const PixelRows& picture, const D2D1_RECT_F& r, float radius, float width, CLR colour,
                       float opacity);

// An axis-aligned rectangle filled in colour, or each row in the colour of rows[y - firstRow] (opaque blue, green,
// red, alpha; the nearest end row beyond them).
void FillRect(const PixelRows& picture, const D2D1_RECT_F& r, CLR colour, Edges edges = Edges::Aliased);
void FillRectRows(const PixelRows& picture, const D2D1_RECT_F& r, const std::vector<uint32_t>& rows, int firstRow,
                  Edges edges = Edges::Aliased);
// Its outline stroked width wide (half inside, half outside) with square corners, aliased.
void StrokeRect(const PixelRows& picture, const D2D1_RECT_F& r, float width, CLR colour);

// The pixels an aliased clip to r keeps: [left, right) x [top, bottom).
struct PixelClip {
    int left = 0, top = 0, right = 0, bottom = 0;
};
PixelClip AliasedClip(const D2D1_RECT_F& r, const PixelRows& picture);

// The area between a line running left to right (x never falling) and bottom, within clip, each column in the
// colour of columns[x - firstColumn] (opaque blue, green, red, alpha; the nearest end column beyond them);
// antialiased along the line and its ends.
void FillUnderLine(const PixelRows& picture, const std::vector<D2D1_POINT_2F>& line, float bottom,
                   const PixelClip& clip, const std::vector<uint32_t>& columns, int firstColumn);
// The closed polygon's outline (of two points, the line between them) in colour, width wide, within clip;
// antialiased (a line thinner than a pixel lights its pixels partly).
void StrokePolygon(const PixelRows& picture, const std::vector<D2D1_POINT_2F>& points, float width, CLR colour,
                   const PixelClip& clip);
// The open line through the points, width wide, within clip; antialiased as above, or aliased (a pixel lit when the
// line covers at least half of it).
void StrokePolyline(const PixelRows& picture, const std::vector<D2D1_POINT_2F>& points, float width, CLR colour,
                    const PixelClip& clip, Edges edges = Edges::Antialiased);
