#pragma once
// Small conversions between the composition's geometry and Direct2D's, shared by the picture's two paths.
#include "app/figures/compose_layout.h"

#include <d2d1.h>

inline D2D1_RECT_F ToD2D(const LayoutRect& r) { return D2D1::RectF(r.left, r.top, r.right, r.bottom); }

inline D2D1_MATRIX_3X2_F Identity() {
    D2D1_MATRIX_3X2_F m{};
    m._11 = m._22 = 1.0f;
    return m;
}

// A shift by whole pixels: drawing in picture coordinates onto a surface whose origin lies at (x, y).
inline D2D1_MATRIX_3X2_F ShiftTo(int x, int y) {
    D2D1_MATRIX_3X2_F m = Identity();
    m._31 = -float(x);
    m._32 = -float(y);
    return m;
}
