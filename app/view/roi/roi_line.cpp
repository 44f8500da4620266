/*
 * Turns mouse events into changes of the two end pixels in the record's config.points. OnPress
 * picks what a drag changes, one end or the whole line, from the hover result HitTestHandle left
 * behind; OnDragMove and OnRelease then both go through Step. While a line is created, the
 * OnCreate methods set the ends directly, or carry a finished copy under the pointer through
 * Place. After each change UpdateLayout has to run, because hit tests and drawing use the handle
 * squares it computes.
 */
#include "app/view/roi/roi_line.h"

#include "app/d2dui/d2d_manager.h"
#include "app/foundation/debug_trace.h"

namespace {

IPoint End(const ROIRecord& r, int i) { return {r.config.points[i].x, r.config.points[i].y}; }
void SetEnd(ROIRecord& r, int i, IPoint p) { r.config.points[i] = {p.x, p.y}; }

}  // namespace

void ROILineInterface::UpdateLayout(ROIRecord& r) {
    for (int i = 0; i < 2; ++i) handles_[i] = HandleSquare(PixelCentre(r.config.points[i].x, r.config.points[i].y));
    r.rect = BoxOf(End(r, 0), End(r, 1));
}

int ROILineInterface::HitTestHandle(ROIRecord&, POINT point) {
    // Kept after the call: OnPress grabs this handle, and Draw passes it on to DrawHandles.
    hovered_ = HitTestHandleSquares(handles_, 2, {float(point.x), float(point.y)});
    return hovered_ >= 0 ? 1 : 0;
}

int ROILineInterface::HitTestBody(ROIRecord& r, POINT point) {
    IPoint e0 = End(r, 0), e1 = End(r, 1);
    // The size of one image pixel on screen, which changes with the zoom; LineHit needs it for its
    // box test.
    const RectF pixel = PixelRect(e0.x, e0.y);
    return LineHit(PixelCentre(e0.x, e0.y), PixelCentre(e1.x, e1.y), {float(point.x), float(point.y)},
                   {pixel.right - pixel.left, pixel.bottom - pixel.top})
               ? 1
               : 0;
}

void ROILineInterface::Step(ROIRecord& r, POINT point) {
    IPoint p = ImagePoint(point);
    if (grabbed_ >= 0) {
        SetEnd(r, grabbed_, p);
    } else if (moving_) {
        IPoint ends[2] = {End(r, 0), End(r, 1)};
        // Subtracting grab_ keeps the pressed spot under the cursor: pressed 5 pixels right of the
        // box's left side, with the cursor now at x = 50, the box starts at 45.
        MoveLineTo(ends, corners_, {p.x - grab_.x, p.y - grab_.y}, ImageWidth(), ImageHeight());
        SetEnd(r, 0, ends[0]);
        SetEnd(r, 1, ends[1]);
    }
}

void ROILineInterface::OnDragMove(ROIRecord& r, UINT, POINT point) {
    if (grabbed_ < 0 && !moving_) return;
    Step(r, point);
    UpdateLayout(r);
    ApplyROI(r, 0);
}

void ROILineInterface::Place(ROIRecord& r, POINT point) {
    IPoint ends[2] = {End(r, 0), End(r, 1)};
    ROIRect box = BoxOf(ends[0], ends[1]);
    int codes[2] = {CornerCode(ends[0], box), CornerCode(ends[1], box)};
    IPoint c = ImagePoint(point);
    // Half the box size is taken off so that the copy is centred on the pointer; integer division
    // puts a 5 pixel span 2 pixels to its left.
    MoveLineTo(ends, codes, {c.x - (box.right - box.left) / 2, c.y - (box.bottom - box.top) / 2}, ImageWidth(),
               ImageHeight());
    SetEnd(r, 0, ends[0]);
    SetEnd(r, 1, ends[1]);
}

void ROILineInterface::OnCreateMove(ROIRecord& r, POINT point, int placement) {
    if (placement)
        Place(r, point);
    else
        SetEnd(r, 1, ImagePoint(point));
    // Also while placing, so the handles follow the copy.
    UpdateLayout(r);
}

int ROILineInterface::OnPress(ROIRecord& r, POINT point, int) {
    if (!HasSelection()) return 0;
    if (hovered_ >= 0) {
        grabbed_ = hovered_;
    } else {
        ROIRect box = BoxOf(End(r, 0), End(r, 1));
        // The box alone does not tell which diagonal the line runs along. Ends (10, 40) and (30,
        // 20) get codes 6 and 2, and MoveLineTo puts them back on those corners.
        corners_[0] = CornerCode(End(r, 0), box);
        corners_[1] = CornerCode(End(r, 1), box);
        IPoint p = ImagePoint(point);
        grab_ = {p.x - box.left, p.y - box.top};
        moving_ = 1;
    }
    RememberPressed(r);
    Capture();
    return 1;
}

int ROILineInterface::OnRelease(ROIRecord& r, POINT point) {
    if (grabbed_ < 0 && !moving_) return 1;
    Step(r, point);
    UpdateLayout(r);
    ApplyReleased(r);
    grabbed_ = -1;
    moving_ = 0;
    ReleaseCaptureIfOurs();
    return 1;
}

void ROILineInterface::OnCreateBegin(ROIRecord& r, POINT point) {
    if (!IsPlacing()) {
        IPoint p = ImagePoint(point);
        // Both ends start on the pressed pixel, and OnCreateMove then pulls end 1 along. enabled
        // must be set here, since ROIMan passes creation moves on, and DrawCreating paints, only
        // when it is set.
        SetEnd(r, 0, p);
        SetEnd(r, 1, p);
        r.config.enabled = 1;
        r.config.pointCount = 2;
        UpdateLayout(r);
    }
    Capture();
}

void ROILineInterface::OnCreateEnd(ROIRecord& r, POINT point) {
    if (IsPlacing()) {
        Place(r, point);
    } else {
        IPoint p = ImagePoint(point);
        // A click without a drag would leave a line of no length, so it gets a short one: from x =
        // 100 to 103 when there is room.
        SetEnd(r, 1, p == End(r, 0) ? LineClickEnd(p, ImageWidth()) : p);
    }
    // Before PostDrawn, so that r.rect already fits the final ends; ROIMan::CommitDrawn copies it
    // into the camera slot.
    UpdateLayout(r);
    PostDrawn(r);
    ReleaseCaptureIfOurs();
}

void ROILineInterface::Draw(ROIRecord& r, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                            IDWriteTextFormat* format) {
    DrawFigure(r, t, brush, format, [&] {
        DrawHandles(t, brush, r, handles_, 2, hovered_, grabbed_);
        RectF client = links_.view ? links_.view->ClientRectF() : RectF();
        for (int i = 0; i < 2; ++i) {
            PointF c = handles_[i].Center();
            // The number's box is 60 wide and 20 high, above the handle: centre (200, 100) gives x
            // 170 to 230 and y 70 to 90.
            DrawHandleText(t, brush, r, FormatString(L"%d", i + 1), RectF(c.x - 30, c.y - 30, c.x + 30, c.y - 10),
                           client);
        }
    });
}

void ROILineInterface::DrawCreating(ROIRecord& r, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                                    IDWriteTextFormat*) {
    if (!r.config.enabled) return;
    IPoint e0 = End(r, 0), e1 = End(r, 1);
    PointF c0 = PixelCentre(e0.x, e0.y), c1 = PixelCentre(e1.x, e1.y);
    brush->SetColor(ROIRecordColor(r.color));
    brush->SetOpacity(1.0f);
    t->DrawLine(D2D1::Point2F(c0.x, c0.y), D2D1::Point2F(c1.x, c1.y), brush, 1.0f,
                D2DManager::GetInstance().dashStroke.get());
    // Without antialiasing the handle outlines stay sharp; the mode is put back for the text that
    // follows.
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    for (const RectF& h : handles_) t->DrawRectangle(D2D1::RectF(h.left, h.top, h.right, h.bottom), brush, 1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    RectF client = links_.view ? links_.view->ClientRectF() : RectF();
    for (int i = 0; i < 2; ++i) {
        PointF c = handles_[i].Center();
        DrawHandleText(t, brush, r, FormatString(L"%d", i + 1), RectF(c.x - 30, c.y - 30, c.x + 30, c.y - 10), client);
    }
}
