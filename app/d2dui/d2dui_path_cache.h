#pragma once
// Geometries kept for as long as their shape stays the same. Wine's Direct2D keeps memory for
// every path geometry it makes for as long as the process lives, so outlines drawn on every paint
// reuse their geometry and make a new one only when the outline changes; FillEllipse makes and
// tessellates an ellipse geometry at every call, so ellipses drawn on every paint keep theirs too.
#include "common/com_ptr.h"

#include <d2d1.h>

#include <vector>

using halvex::ComPtr;

class PathCache {
public:
    // The figure through the points, filled and closed or open and hollow; null when it cannot be made.
    ID2D1PathGeometry* Get(const std::vector<D2D1_POINT_2F>& points, bool closedAndFilled);

private:
    ComPtr<ID2D1PathGeometry> path_;
    std::vector<D2D1_POINT_2F> points_;
    bool closedAndFilled_ = false;
};

// An ellipse around the origin, kept while its radii stay the same: drawn under a translation to its centre, it
// stays the same geometry while it moves.
class EllipseCache {
public:
    // Null when it cannot be made.
    ID2D1EllipseGeometry* Get(float radiusX, float radiusY);

private:
    ComPtr<ID2D1EllipseGeometry> ellipse_;
    float radiusX_ = 0.0f;
    float radiusY_ = 0.0f;
};
