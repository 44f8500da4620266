#pragma once
// One path geometry kept for as long as its points stay the same. Wine's Direct2D keeps memory for
// every path geometry it makes for as long as the process lives, so outlines drawn on every paint
// reuse their geometry and make a new one only when the outline changes.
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
