#pragma once
// The hot and cold markers as the live view and the exported picture draw them: the figure turned to point at
// its pixel from inside the picture, and its "[ value unit ]" label.
#include "app/figures/compose_layout.h"
#include "app/figures/image_label.h"
#include "app/figures/pixel_blend.h"
#include "mfc/cstring.h"

#include <d2d1.h>

// A label and its layout box in whole pixels.
struct PlacedLabel {
    ImageLabel look;
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The marker's label "[ 23.4°C ]" (the value already in the display unit) in its placement's box.
PlacedLabel MarkerLabel(const LabelPlacement& place, float value, const CString& unit);

// Rotation by angle degrees (clockwise on screen) about a point.
D2D1_MATRIX_3X2_F RotationAbout(float angle, LayoutPoint centre);

// The figure (MarkerFigure of p, as a path the caller keeps or makes) turned by the placement's angle about p:
// filled blue for the coldest pixel (index 0), red for the hottest, outlined in black. The target's transform
// is the identity again afterwards.
void DrawMarkerFigure(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, ID2D1Geometry* figure, LayoutPoint p,
                      float angle, int index);

// The same figure drawn on opaque 32-bit pixels (blue, green, red, alpha) on the CPU, filled and outlined with
// antialiasing, for pictures composed without Direct2D.
void FillMarkerFigure(const PixelRows& picture, LayoutPoint p, float angle, int index);
