/*
 * Places, drags and draws a spot, which is either one pixel or, with block_ set, the 3x3 block
 * centred on it. The record's x and y are the whole geometry, so there are no handles and no
 * layout step. A press stores the cursor's distance from the spot, Move applies it on each drag
 * step and at the release, and ClampSpot limits the result to the image.
 */
#include "app/view/roi/roi_spot.h"

#include "app/foundation/debug_trace.h"

#include <algorithm>

namespace {

void Line(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, float x0, float y0, float x1, float y1, float w) {
    t->DrawLine(D2D1::Point2F(x0, y0), D2D1::Point2F(x1, y1), b, w);
}

}  // namespace


void ROISpotBase::Move(ROIRecord& record, POINT point) {
    // The cursor stays unclamped until grab_ is subtracted. In an image 100 pixels wide with
    // grab_.x = 1, a clamped cursor would stop at 99 and leave a single-pixel spot at 98, short of
    // the last column.
    IPoint p = ImagePointUnclamped(point);
    IPoint moved = ClampSpot({p.x - grab_.x, p.y - grab_.y}, ImageWidth(), ImageHeight(), block_);
    record.config.x = moved.x;
    record.config.y = moved.y;
}

void ROISpotBase::OnDragMove(ROIRecord& record, UINT, POINT point) {
    if (!dragging_) return;
    Move(record, point);
    ApplyROI(record, 0);
}

int ROISpotBase::HitTestBody(ROIRecord& record, POINT point) {
    int x = record.config.x, y = record.config.y;
    // The second corner is exclusive: a block at x = 10 spans 9 to 12, which covers pixels 9, 10
    // and 11.
    PointF a = block_ ? ToScreen(x - 1, y - 1) : ToScreen(x, y);
    PointF b = block_ ? ToScreen(x + 2, y + 2) : ToScreen(x + 1, y + 1);
    return SpotBoxContains(a, b, {float(point.x), float(point.y)}) ? 1 : 0;
}

void ROISpotBase::OnCreateMove(ROIRecord& record, POINT point, int placement) {
    // A new spot has no size to stretch, so moves before its release change nothing; only a copy
    // being placed follows the cursor.
    if (!placement) return;
    IPoint p = ImagePoint(point);
    // ImagePoint already keeps a single pixel inside the image, but a block reaches one pixel
    // further on each side.
    if (block_) p = ClampSpot(p, ImageWidth(), ImageHeight(), true);
    record.config.x = p.x;
    record.config.y = p.y;
}

int ROISpotBase::OnPress(ROIRecord& record, POINT point, int) {
    if (!HasSelection()) return 0;
    IPoint p = ImagePoint(point);
    dragging_ = 1;
    grab_ = {p.x - record.config.x, p.y - record.config.y};
    // Stored before any move, so that a plain click is recognised as unchanged in OnRelease.
    RememberPressed(record);
    Capture();
    return 1;
}

int ROISpotBase::OnRelease(ROIRecord& record, POINT point) {
    if (!dragging_) return 1;
    Move(record, point);
    ApplyReleased(record);
    dragging_ = 0;
    ReleaseCaptureIfOurs();
    return 1;
}

void ROISpotBase::OnCreateBegin(ROIRecord&, POINT) { Capture(); }

void ROISpotBase::OnCreateEnd(ROIRecord& record, POINT point) {
    IPoint p = ClampSpot(ImagePoint(point), ImageWidth(), ImageHeight(), block_);
    record.config.x = p.x;
    record.config.y = p.y;
    // A placed copy keeps the enabled state it came with; a newly drawn spot is switched on here.
    if (!IsPlacing()) record.config.enabled = 1;
    PostDrawn(record);
    ReleaseCaptureIfOurs();
}

void ROISpotInterface::Draw(ROIRecord& record, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                            IDWriteTextFormat* format) {
    // A null handle callback, since a spot can be moved but not resized.
    DrawFigure(record, t, brush, format, nullptr);
}

void ROISpotInterface::DrawCreating(ROIRecord& record, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                                    IDWriteTextFormat*) {
    if (!record.config.enabled) return;
    PointF p = ToScreen(record.config.x, record.config.y);
    brush->SetColor(ROIRecordColor(record.color));
    brush->SetOpacity(1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    // The arms are 10 units long in screen coordinates, so the cross keeps its size at any zoom.
    Line(t, brush, p.x - 10, p.y, p.x + 10, p.y, 1.0f);
    Line(t, brush, p.x, p.y - 10, p.x, p.y + 10, 1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

void ROI3x3SpotInterface::Draw(ROIRecord& record, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                               IDWriteTextFormat* format) {
    DrawFigure(record, t, brush, format, nullptr);
}

void ROI3x3SpotInterface::DrawCreating(ROIRecord& record, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                                       IDWriteTextFormat*) {
    if (!record.config.enabled) return;
    PointF p = ToScreen(record.config.x, record.config.y);
    brush->SetColor(ROIRecordColor(record.color));
    brush->SetOpacity(1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    const float x = p.x, y = p.y;
    // Eight strokes form four corner brackets around an open centre. Each horizontal one runs on
    // to 2 from the middle because the vertical one at 3 is 2 wide and covers 2 to 4; stopping at
    // 3 would leave a notch in the corner.
    Line(t, brush, x - 10, y - 3, x - 2, y - 3, 2.0f);
    Line(t, brush, x - 3, y - 10, x - 3, y - 3, 2.0f);
    Line(t, brush, x + 10, y - 3, x + 2, y - 3, 2.0f);
    Line(t, brush, x + 3, y - 10, x + 3, y - 3, 2.0f);
    Line(t, brush, x - 10, y + 3, x - 2, y + 3, 2.0f);
    Line(t, brush, x - 3, y + 10, x - 3, y + 3, 2.0f);
    Line(t, brush, x + 10, y + 3, x + 2, y + 3, 2.0f);
    Line(t, brush, x + 3, y + 10, x + 3, y + 3, 2.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}
