#include "app/figures/marker_figure.h"

#include <cmath>

PlacedLabel MarkerLabel(const LabelPlacement& place, float value, const CString& unit) {
    PlacedLabel out;
    out.look.text.Format(L"[ %.1f%s ]", double(value), unit.GetString());
    out.left = int(place.label.left);
    out.top = int(place.label.top);
    out.right = int(place.label.right);
    out.bottom = int(place.label.bottom);
    return out;
}

D2D1_MATRIX_3X2_F RotationAbout(float angle, LayoutPoint c) {
    const double radians = double(angle) * 3.14159265358979323846 / 180.0;
    const float cs = float(std::cos(radians)), sn = float(std::sin(radians));
    D2D1_MATRIX_3X2_F m;
    m._11 = cs;
    m._12 = sn;
    m._21 = -sn;
    m._22 = cs;
    m._31 = c.x - c.x * cs + c.y * sn;
    m._32 = c.y - c.x * sn - c.y * cs;
    return m;
}

void DrawMarkerFigure(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, ID2D1Geometry* figure, LayoutPoint p,
                      float angle, int index) {
    if (!t || !b || !figure) return;
    t->SetTransform(RotationAbout(angle, p));
    b->SetOpacity(1.0f);
    b->SetColor(index == 0 ? D2D1::ColorF(0, 0, 1, 1) : D2D1::ColorF(1, 0, 0, 1));
    t->FillGeometry(figure, b);
    b->SetColor(D2D1::ColorF(0, 0, 0, 1));
    t->DrawGeometry(figure, b, 1.0f);
    D2D1_MATRIX_3X2_F identity{};
    identity._11 = identity._22 = 1.0f;
    t->SetTransform(identity);
}
