/*
 * Keeps the last Direct2D geometry made for an outline or an ellipse and hands it out again until
 * the requested shape differs. Each cache holds a single shape, so every outline drawn needs its
 * own cache object.
 */
#include "app/d2dui/d2dui_path_cache.h"

#include "app/d2dui/d2d_manager.h"

namespace {

// Compares exactly, so the smallest change in a coordinate makes a new geometry.
bool SamePoints(const std::vector<D2D1_POINT_2F>& a, const std::vector<D2D1_POINT_2F>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

}  // namespace

ID2D1PathGeometry* PathCache::Get(const std::vector<D2D1_POINT_2F>& points, bool closedAndFilled) {
    if (path_ && closedAndFilled == closedAndFilled_ && SamePoints(points, points_)) return path_.get();
    // The old geometry goes first, so a failure below leaves the cache empty and the next call
    // tries again. The cache keeps the reference, so a pointer from an earlier call may end here.
    path_.reset();
    points_.clear();
    ID2D1Factory* factory = D2DManager::GetInstance().d2dFactory.get();
    if (points.size() < 2 || !factory) return nullptr;
    ComPtr<ID2D1PathGeometry> path;
    ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(factory->CreatePathGeometry(path.receive())) || FAILED(path->Open(sink.receive()))) return nullptr;
    sink->SetFillMode(D2D1_FILL_MODE_WINDING);
    sink->BeginFigure(points[0], closedAndFilled ? D2D1_FIGURE_BEGIN_FILLED : D2D1_FIGURE_BEGIN_HOLLOW);
    sink->AddLines(points.data() + 1, UINT32(points.size() - 1));
    sink->EndFigure(closedAndFilled ? D2D1_FIGURE_END_CLOSED : D2D1_FIGURE_END_OPEN);
    // Stored only once the sink has closed, as a path can't be drawn before that.
    if (FAILED(sink->Close())) return nullptr;
    path_ = path;
    points_ = points;
    closedAndFilled_ = closedAndFilled;
    return path_.get();
}

ID2D1EllipseGeometry* EllipseCache::Get(float radiusX, float radiusY) {
    if (ellipse_ && radiusX == radiusX_ && radiusY == radiusY_) return ellipse_.get();
    ellipse_.reset();
    ID2D1Factory* factory = D2DManager::GetInstance().d2dFactory.get();
    if (!factory ||
        FAILED(factory->CreateEllipseGeometry(D2D1::Ellipse(D2D1::Point2F(0.0f, 0.0f), radiusX, radiusY),
                                              ellipse_.receive())))
        return nullptr;
    radiusX_ = radiusX;
    radiusY_ = radiusY;
    return ellipse_.get();
}
