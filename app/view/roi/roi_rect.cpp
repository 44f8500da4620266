/*
 * Draws, moves and resizes a box whose geometry is held twice in the record: as a rectangle with
 * inclusive right and bottom edges, and as x, y, width and height. Edits change the rectangle
 * first, SyncFromRect then copies it to the other form, and UpdateLayout places the eight handles.
 * During a rubber band the two differ on purpose, because x and y hold the starting corner until
 * the button is released.
 */
#include "app/view/roi/roi_rect.h"

#include "app/d2dui/d2d_manager.h"
#include "app/foundation/debug_trace.h"

#include <algorithm>

// The edges are inclusive, hence the + 1: left 10 and right 19 give a width of 10.
void ROIBoxBase::SyncFromRect(ROIRecord& r) {
    r.config.x = r.rect.left;
    r.config.y = r.rect.top;
    r.config.width = r.rect.right - r.rect.left + 1;
    r.config.height = r.rect.bottom - r.rect.top + 1;
}

RectF ROIBoxBase::ScreenBox(const ROIRecord& r) const {
    RectF image(r.config.x, r.config.y, r.config.x + r.config.width, r.config.y + r.config.height);
    return links_.view ? links_.view->ImageRectToScreen(image) : image;
}

void ROIBoxBase::UpdateLayout(ROIRecord& r) {
    // One is added to the inclusive edges so that the box encloses the last pixel whole: 10..19
    // spans 10 to 20, the same as x + width in ScreenBox.
    RectF image(r.rect.left, r.rect.top, r.rect.right + 1, r.rect.bottom + 1);
    RectF s = links_.view ? links_.view->ImageRectToScreen(image) : image;
    PointF anchors[8];
    RectHandleAnchors(s, anchors);
    for (int i = 0; i < 8; ++i) handles_[i] = HandleSquare(anchors[i]);
}

int ROIBoxBase::HitTestHandle(ROIRecord&, POINT point) {
    hovered_ = HitTestHandleSquares(handles_, 8, {float(point.x), float(point.y)});
    return hovered_ >= 0 ? 1 : 0;
}

void ROIBoxBase::Step(ROIRecord& r, POINT point) {
    IPoint p = ImagePoint(point);
    if (grabbed_ >= 0) {
        // ResizeRect returns the handle held from now on, which may differ from the one passed in;
        // the next step and the highlight both have to follow it.
        grabbed_ = ResizeRect(r.rect, grabbed_, p);
        hovered_ = grabbed_;
    } else if (moving_) {
        // grab_ keeps the pressed spot under the cursor: pressed at (15, 25) in a box at (10, 20)
        // it is (5, 5), so a cursor at (40, 50) asks for the corner (35, 45).
        r.rect = MoveRectTo(r.rect, {p.x - grab_.x, p.y - grab_.y}, ImageWidth(), ImageHeight());
    }
    SyncFromRect(r);
}

void ROIBoxBase::OnDragMove(ROIRecord& r, UINT, POINT point) {
    if (grabbed_ < 0 && !moving_) return;
    Step(r, point);
    UpdateLayout(r);
    ApplyROI(r, 0);
}

void ROIBoxBase::Recentre(ROIRecord& r, POINT point) {
    r.rect = RecentreRect(r.rect, ImagePoint(point), ImageWidth(), ImageHeight());
}

void ROIBoxBase::OnCreateMove(ROIRecord& r, POINT point, int placement) {
    if (placement) {
        Recentre(r, point);
        SyncFromRect(r);
        // Laid out on every placement move, so the handles follow the copy.
        UpdateLayout(r);
        return;
    }
    // No SyncFromRect here: x and y are the fixed corner of the band, and a drag to the left or
    // upwards would overwrite it with the moving one.
    r.rect = RubberBand({r.config.x, r.config.y}, ImagePoint(point));
    UpdateLayout(r);
}

int ROIBoxBase::OnPress(ROIRecord& r, POINT point, int) {
    if (!HasSelection()) return 0;
    // Without a hovered handle the press moves the whole box, so HitTestHandle must have run for
    // this cursor position.
    if (hovered_ < 0) {
        IPoint p = ImagePoint(point);
        moving_ = 1;
        grab_ = {p.x - r.rect.left, p.y - r.rect.top};
    } else {
        grabbed_ = hovered_;
    }
    RememberPressed(r);
    Capture();
    return 1;
}

int ROIBoxBase::OnRelease(ROIRecord& r, POINT point) {
    if (grabbed_ < 0 && !moving_) return 1;
    Step(r, point);
    UpdateLayout(r);
    moving_ = 0;
    grabbed_ = -1;
    ApplyReleased(r);
    ReleaseCaptureIfOurs();
    return 1;
}

void ROIBoxBase::OnCreateBegin(ROIRecord& r, POINT point) {
    if (!IsPlacing()) {
        IPoint p = ImagePoint(point);
        r.config.x = p.x;
        r.config.y = p.y;
        // With inclusive edges, equal corners make a box of one pixel, not an empty one.
        r.rect = ROIRect{p.x, p.y, p.x, p.y};
        r.config.enabled = 1;
        if (ellipse_) UpdateLayout(r);
    }
    Capture();
}

void ROIBoxBase::OnCreateEnd(ROIRecord& r, POINT point) {
    if (IsPlacing())
        Recentre(r, point);
    else
        r.rect = RubberBand({r.config.x, r.config.y}, ImagePoint(point));
    // Only now may x and y give up the starting corner, and the record must be complete before
    // PostDrawn hands it over.
    SyncFromRect(r);
    UpdateLayout(r);
    PostDrawn(r);
    ReleaseCaptureIfOurs();
}

// Width and stroke count only for outlines. A rectangle's outline is drawn without antialiasing to
// keep its straight edges sharp, and the mode is then restored; the ellipse returns earlier and
// leaves the target's mode alone.
void ROIBoxBase::Shape(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& r, bool fill, float width,
                       ID2D1StrokeStyle* stroke) const {
    D2D1_RECT_F d = D2D1::RectF(r.left, r.top, r.right, r.bottom);
    if (ellipse_) {
        PointF c = r.Center();
        D2D1_ELLIPSE e = D2D1::Ellipse(D2D1::Point2F(c.x, c.y), (r.right - r.left) / 2, (r.bottom - r.top) / 2);
        if (fill)
            t->FillEllipse(e, b);
        else
            t->DrawEllipse(e, b, width, stroke);
        return;
    }
    if (fill) {
        t->FillRectangle(d, b);
        return;
    }
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    t->DrawRectangle(d, b, width, stroke);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

void ROIBoxBase::Draw(ROIRecord& r, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, IDWriteTextFormat* format) {
    DrawFigure(r, t, brush, format, [&] { DrawHandles(t, brush, r, handles_, 8, hovered_, grabbed_); });
}

void ROIBoxBase::DrawCreating(ROIRecord& r, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, IDWriteTextFormat*) {
    if (!r.config.enabled) return;
    // Taken from the rectangle and not through ScreenBox, because width and height are not yet
    // updated while the band is drawn.
    RectF image(r.rect.left, r.rect.top, r.rect.right + 1, r.rect.bottom + 1);
    RectF s = links_.view ? links_.view->ImageRectToScreen(image) : image;
    brush->SetColor(ROIRecordColor(r.color));
    brush->SetOpacity(1.0f);
    Shape(t, brush, s, false, 1.0f, D2DManager::GetInstance().dashStroke.get());
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    for (const RectF& h : handles_) t->DrawRectangle(D2D1::RectF(h.left, h.top, h.right, h.bottom), brush, 1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

// The whole interior counts as well as the border, with all four edges included, in screen
// coordinates.
int ROIRectInterface::HitTestBody(ROIRecord& r, POINT point) {
    RectF s = ScreenBox(r);
    float x = float(point.x), y = float(point.y);
    return x >= s.left && x <= s.right && y >= s.top && y <= s.bottom ? 1 : 0;
}

int ROIEllipseInterface::HitTestBody(ROIRecord& r, POINT point) {
    RectF s = ScreenBox(r);
    // The region leaves out the corners of the box: in a box from 0 to 100, the point (5, 5) is no
    // hit. A region that can't be created counts as a miss.
    HRGN region = CreateEllipticRgn(int(s.left), int(s.top), int(s.right), int(s.bottom));
    if (!region) return 0;
    int hit = PtInRegion(region, point.x, point.y) ? 1 : 0;
    DeleteObject(region);
    return hit;
}
