/*
 * Edits one polygon inside the record it is handed: mouse points become image pixels and change
 * the vertex list, from which UpdateLayout rebuilds the handle squares and the bounding rectangle.
 * While a polygon is drawn, its last point is a loose one that follows the cursor, and a click
 * fixes it by appending another. On a finished polygon HitTestHandle has to run before OnPress,
 * which reads the hovered vertex to choose between dragging that vertex and moving the whole.
 */
#include "app/view/roi/roi_polygon.h"

#include "app/d2dui/d2d_manager.h"
#include "app/foundation/debug_trace.h"
#include "app/view/roi/roi_man.h"

#include <algorithm>

// Clamps the stored count to 0..kMaxROIPoints, so loops over points, handles and offsets stay
// inside their arrays whatever the record holds; a count of -1 gives 0.
int ROIPolygonInterface::Count(const ROIRecord& r) const {
    return std::max(0, std::min<int>(r.config.pointCount, kMaxROIPoints));
}

void ROIPolygonInterface::UpdateLayout(ROIRecord& r) {
    const int n = Count(r);
    for (int i = 0; i < n; ++i) handles_[i] = HandleSquare(PixelCentre(r.config.points[i].x, r.config.points[i].y));
    // Fewer than three points enclose no area, so until the third one the record keeps its earlier
    // rectangle.
    if (n > 2) r.rect = BoundsOf(r.config.points, n);
}

int ROIPolygonInterface::HitTestHandle(ROIRecord& r, POINT point) {
    hovered_ = HitTestHandleSquares(handles_, Count(r), {float(point.x), float(point.y)});
    return hovered_ >= 0 ? 1 : 0;
}

int ROIPolygonInterface::HitTestBody(ROIRecord& r, POINT point) {
    const int n = Count(r);
    if (n < 3) return 0;
    POINT pts[kMaxROIPoints];
    for (int i = 0; i < n; ++i) pts[i] = {r.config.points[i].x, r.config.points[i].y};
    // The region is built in image pixels, like the vertices, so the cursor is converted before
    // the test. It is a GDI object owned here, which is why the loop below leaves by break and not
    // by return.
    HRGN region = CreatePolygonRgn(pts, n, WINDING);
    if (!region) return 0;
    IPoint p = ImagePoint(point);
    // Eight probes 5 image pixels away give the outline a margin: with a vertical left edge at x =
    // 20, a cursor at x = 16 still hits through the probe at x = 21.
    static const int kAround[9][2] = {{0, 0}, {-5, -5}, {0, -5}, {5, -5}, {5, 0}, {5, 5}, {0, 5}, {-5, 5}, {-5, 0}};
    int hit = 0;
    for (const auto& d : kAround)
        if (PtInRegion(region, p.x + d[0], p.y + d[1])) {
            hit = 1;
            break;
        }
    DeleteObject(region);
    return hit;
}

// Shared by drag and release. A grabbed vertex takes precedence over a move of the whole, and its
// index is checked against the present count before it is written.
void ROIPolygonInterface::Step(ROIRecord& r, POINT point) {
    IPoint p = ImagePoint(point);
    if (grabbed_ >= 0 && grabbed_ < Count(r))
        r.config.points[grabbed_] = {p.x, p.y};
    else if (moving_)
        MovePolygon(r.config.points, Count(r), offsets_, p, ImageWidth(), ImageHeight());
}

void ROIPolygonInterface::OnDragMove(ROIRecord& r, UINT, POINT point) {
    Step(r, point);
    UpdateLayout(r);
    ApplyROI(r, 0);
}

void ROIPolygonInterface::OnCreateMove(ROIRecord& r, POINT point, int placement) {
    const int n = Count(r);
    if (placement) {
        // The handles are not laid out here; DrawCreating takes a placed copy's outline straight
        // from its points.
        PlacePolygon(r.config.points, n, ImagePoint(point), ImageWidth(), ImageHeight());
        return;
    }
    if (n == 0) return;
    IPoint p = ImagePoint(point);
    // Only the loose last point follows the cursor; the vertices before it are already fixed.
    r.config.points[n - 1] = {p.x, p.y};
    UpdateLayout(r);
}

int ROIPolygonInterface::OnPress(ROIRecord& r, POINT point, int) {
    if (!HasSelection()) return 0;
    if (hovered_ < 0 || moving_) {
        IPoint p = ImagePoint(point);
        // Each vertex keeps its distance from the pressed pixel, which Step hands to MovePolygon:
        // a press at (50, 40) with a vertex at (30, 30) stores (20, 10).
        for (int i = 0; i < Count(r); ++i) offsets_[i] = {p.x - r.config.points[i].x, p.y - r.config.points[i].y};
        moving_ = 1;
    } else {
        grabbed_ = hovered_;
    }
    // Has to come before the first drag step, because ApplyReleased compares the record with this
    // geometry.
    RememberPressed(r);
    Capture();
    return 1;
}

int ROIPolygonInterface::OnRelease(ROIRecord& r, POINT point) {
    if (!moving_ && grabbed_ < 0) return 1;
    Step(r, point);
    UpdateLayout(r);
    ApplyReleased(r);
    moving_ = 0;
    grabbed_ = -1;
    ReleaseCaptureIfOurs();
    return 1;
}

void ROIPolygonInterface::OnCreateBegin(ROIRecord& r, POINT point) {
    // The enabled flag marks a drawing already begun: the first press sets vertex 0, later presses
    // only take the capture and leave the adding to OnCreateEnd.
    if (!IsPlacing() && !r.config.enabled) {
        IPoint p = ImagePoint(point);
        r.config.pointCount = 1;
        r.config.points[0] = {p.x, p.y};
        UpdateLayout(r);
        r.config.enabled = 1;
    }
    Capture();
}

void ROIPolygonInterface::OnCreateEnd(ROIRecord& r, POINT point) {
    if (IsPlacing()) {
        PlacePolygon(r.config.points, Count(r), ImagePoint(point), ImageWidth(), ImageHeight());
        UpdateLayout(r);
        PostDrawn(r);
        ReleaseCaptureIfOurs();
        return;
    }
    const int n = Count(r);
    if (n < kMaxROIPoints) {
        const IPoint p = ImagePoint(point);
        // A click on the vertex just fixed (a double click, a second press in place) adds none on top of it.
        if (!RepeatsFixedVertex(r.config.points, n, p)) {
            // The old loose point stays as a fixed vertex and this copy becomes the loose one:
            // after the first click the count is 2, one fixed and one following the cursor.
            r.config.points[n] = {p.x, p.y};
            r.config.pointCount = n + 1;
        }
    } else {
        // The twentieth vertex closes the polygon: no 21st is ever written.
        if (links_.manager) links_.manager->ClearDrawingFlag();
        PostDrawn(r);
    }
    r.config.enabled = 1;
    UpdateLayout(r);
    ReleaseCaptureIfOurs();
}

int ROIPolygonInterface::OnCreateRButtonDown(ROIRecord&, POINT) {
    if (!IsPlacing()) Capture();
    return 1;
}

int ROIPolygonInterface::OnCreateRButtonUp(ROIRecord& r, POINT) {
    ReleaseCaptureIfOurs();
    const int n = Count(r);
    // The loose point does not belong to the result, so three fixed vertices mean a count of at
    // least 4. With less, 0 is returned and the drawing stays open with its points unchanged.
    if (n - 1 < 3) return 0;
    r.config.pointCount = n - 1;
    UpdateLayout(r);
    PostDrawn(r);
    return 1;
}

// A refused insertion returns before the count, layout and camera are touched. A successful one is
// applied with save set to 1, unlike the steps of a drag.
void ROIPolygonInterface::InsertVertex(int segment, POINT imagePoint, ROIRecord& r) {
    int n = Count(r);
    if (!InsertPolygonVertex(r.config.points, n, segment, {imagePoint.x, imagePoint.y})) return;
    r.config.pointCount = n;
    UpdateLayout(r);
    ApplyROI(r, 1);
}

void ROIPolygonInterface::DeleteVertex(ROIRecord& r) {
    int n = Count(r);
    // Never below a triangle, whoever asks.
    if (toDelete_ < 0 || n <= 3) return;
    if (!DeletePolygonVertex(r.config.points, n, toDelete_)) return;
    r.config.pointCount = n;
    // The hovered index may now lie past the end: deleting one of five vertices while index 4 is
    // hovered leaves indices 0..3.
    if (hovered_ >= n) hovered_ = -1;
    UpdateLayout(r);
    ApplyROI(r, 1);
    // The request is used up, so another deletion needs a new SetVertexToDelete.
    toDelete_ = -1;
}

void ROIPolygonInterface::Draw(ROIRecord& r, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                               IDWriteTextFormat* format) {
    DrawFigure(r, t, brush, format, [&] {
        const int n = Count(r);
        DrawHandles(t, brush, r, handles_, n, hovered_, grabbed_);
        RectF extent = ImageExtent();
        for (int i = 0; i < n; ++i) {
            PointF c = handles_[i].Center();
            const auto& p = r.config.points[i];
            // The hovered vertex shows its coordinates under its number and so gets a box of 120
            // by 60, against 60 by 20 for the others. Numbers start at 1, indices at 0.
            if (i == hovered_)
                DrawHandleText(t, brush, r, FormatString(L"%d\r\n[%d, %d]", i + 1, p.x, p.y),
                               RectF(c.x - 60, c.y - 60, c.x + 60, c.y), extent);
            else
                DrawHandleText(t, brush, r, FormatString(L"%d", i + 1), RectF(c.x - 30, c.y - 30, c.x + 30, c.y - 10),
                               extent);
        }
    });
}

void ROIPolygonInterface::DrawCreating(ROIRecord& r, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                                       IDWriteTextFormat*) {
    if (!r.config.enabled) return;
    const int n = Count(r);
    ID2D1StrokeStyle* dash = D2DManager::GetInstance().dashStroke.get();
    brush->SetColor(ROIRecordColor(r.color));
    brush->SetOpacity(1.0f);
    PointF centres[kMaxROIPoints];
    for (int i = 0; i < n; ++i) centres[i] = PixelCentre(r.config.points[i].x, r.config.points[i].y);
    if (IsPlacing()) {
        for (int i = 0; i < n; ++i) {
            // A placed copy is already closed, so vertex 0 is joined to the last one; the chain
            // drawn further down stays open.
            PointF a = centres[i == 0 ? n - 1 : i - 1], b = centres[i];
            t->DrawLine(D2D1::Point2F(a.x, a.y), D2D1::Point2F(b.x, b.y), brush, 1.0f, dash);
        }
        return;
    }
    RectF client = links_.view ? links_.view->ClientRectF() : RectF();
    for (int i = 0; i < n; ++i) {
        const RectF& h = handles_[i];
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        t->DrawRectangle(D2D1::RectF(h.left, h.top, h.right, h.bottom), brush, 1.0f);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
        PointF c = centres[i];
        DrawHandleText(t, brush, r, FormatString(L"%d", i + 1), RectF(c.x - 30, c.y - 30, c.x + 30, c.y - 10), client);
        // The text helper was given the same brush, so the ROI's colour is set again before the
        // connecting line.
        brush->SetColor(ROIRecordColor(r.color));
        if (i > 0)
            t->DrawLine(D2D1::Point2F(centres[i - 1].x, centres[i - 1].y), D2D1::Point2F(c.x, c.y), brush, 1.0f, dash);
    }
}
