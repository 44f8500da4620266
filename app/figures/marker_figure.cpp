/*
 * Turns a marker's figure about its own point and paints it in one of two ways, through a Direct2D
 * target or on 32-bit pixels with OpenCV, and makes the text and box of its label. Both drawings
 * use the same clockwise rotation and the same colours, so a change to one has to be made in the
 * other to keep their pictures alike. No state is kept between calls.
 */
#include "app/figures/marker_figure.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

PlacedLabel MarkerLabel(const LabelPlacement& place, float value, const CString& unit) {
    PlacedLabel out;
    out.look.text.Format(L"[ %.1f%s ]", double(value), unit.GetString());
    out.left = int(place.label.left);
    out.top = int(place.label.top);
    out.right = int(place.label.right);
    out.bottom = int(place.label.bottom);
    return out;
}

// The translation row keeps c in place: c.x * cs - c.y * sn + _31 gives c.x again. At 90 degrees a
// point one to the right of c lands one below it, which is clockwise because y grows downwards.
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

void FillMarkerFigure(const PixelRows& picture, LayoutPoint p, float angle, int index) {
    if (!picture.data || picture.width <= 0 || picture.height <= 0) return;
    cv::Mat pixels(picture.height, picture.width, CV_8UC4, picture.data, picture.stride);
    const double radians = double(angle) * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(radians), sn = std::sin(radians);
    // OpenCV's pixel centres lie on whole coordinates, Direct2D's half a pixel further.
    constexpr int kShift = 4;
    std::vector<cv::Point> corners;
    for (const LayoutPoint& f : MarkerFigure(p)) {
        const double dx = double(f.x) - p.x, dy = double(f.y) - p.y;
        const double x = p.x + dx * cs - dy * sn - 0.5, y = p.y + dx * sn + dy * cs - 0.5;
        // Corners are stored in sixteenths of a pixel, as kShift tells OpenCV: x = 10.25 becomes
        // 164.
        corners.emplace_back(cvRound(x * (1 << kShift)), cvRound(y * (1 << kShift)));
    }
    const std::vector<std::vector<cv::Point>> figure{corners};
    const cv::Scalar fill = index == 0 ? cv::Scalar(255, 0, 0, 255) : cv::Scalar(0, 0, 255, 255);
    cv::fillPoly(pixels, figure, fill, cv::LINE_AA, kShift);
    cv::polylines(pixels, figure, true, cv::Scalar(0, 0, 0, 255), 1, cv::LINE_AA, kShift);
}
