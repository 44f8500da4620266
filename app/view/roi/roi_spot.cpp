#include "app/view/roi/roi_spot.h"

#include "app/foundation/debug_trace.h"

#include <algorithm>

namespace {

void Line(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, float x0, float y0, float x1, float y1, float w) {
    t->DrawLine(D2D1::Point2F(x0, y0), D2D1::Point2F(x1, y1), b, w);
}

void DrawCross(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& r, float width) {
    PointF c = r.Center();
    float h = std::max(10.0f, (r.right - r.left) / 2.0f);
    float v = std::max(8.0f, (r.bottom - r.top) / 2.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    Line(t, b, c.x - h, c.y, c.x + h, c.y, width);
    Line(t, b, c.x, c.y - v, c.x, c.y + v, width);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

}  // namespace

void DrawCornerTicks(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& r, float cw, float ch, float s) {
    float a = std::max(10.0f, cw / 2.0f), v = std::max(8.0f, ch / 2.0f), h = s / 2.0f;
    const float L = r.left, T = r.top, R = r.right, B = r.bottom;
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    Line(t, b, L - a, T, L + h, T, s);
    Line(t, b, L, T, L, T - v, s);
    Line(t, b, R + a, T, R - h, T, s);
    Line(t, b, R, T, R, T - v, s);
    Line(t, b, L - a, B, L + h, B, s);
    Line(t, b, L, B, L, B + v, s);
    Line(t, b, R + a, B, R - h, B, s);
    Line(t, b, R, B, R, B + v, s);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

void ROISpotBase::Move(ROIRecord& record, POINT point) {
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
    PointF a = block_ ? ToScreen(x - 1, y - 1) : ToScreen(x, y);
    PointF b = block_ ? ToScreen(x + 2, y + 2) : ToScreen(x + 1, y + 1);
    return SpotBoxContains(a, b, {float(point.x), float(point.y)}) ? 1 : 0;
}

void ROISpotBase::OnCreateMove(ROIRecord& record, POINT point, int placement) {
    if (!placement) return;
    IPoint p = ImagePoint(point);
    if (block_) p = ClampSpot(p, ImageWidth(), ImageHeight(), true);
    record.config.x = p.x;
    record.config.y = p.y;
}

int ROISpotBase::OnPress(ROIRecord& record, POINT point, int) {
    if (!HasSelection()) return 0;
    IPoint p = ImagePoint(point);
    dragging_ = 1;
    grab_ = {p.x - record.config.x, p.y - record.config.y};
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
    if (!IsPlacing()) record.config.enabled = 1;
    PostDrawn(record);
    ReleaseCaptureIfOurs();
}

void ROISpotInterface::Draw(ROIRecord& record, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                            IDWriteTextFormat* format, int exportMode, const ROIExportArgs& args) {
    const int x = record.config.x, y = record.config.y;
    RectF r = exportMode ? RectF(x * args.scaleX, y * args.scaleY, (x + 1) * args.scaleX, (y + 1) * args.scaleY)
                         : PixelRect(x, y);
    const float key[4] = {r.left, r.top, r.right, r.bottom};
    ROILabelValues v = LabelValues(record, key, exportMode);
    const bool hot = IsHot(record);

    ROIAlarmStyle alarm;
    if (CurrentAlarm(record, exportMode, args, alarm)) {
        brush->SetColor(AlarmColor(alarm.color, exportMode));
        brush->SetOpacity(1.0f);
        DrawCross(t, brush, r, alarm.thickness);
    }
    brush->SetColor(RecordColor(record.color));
    brush->SetOpacity(1.0f);
    DrawCross(t, brush, r, exportMode ? 2.0f : (hot ? 5.0f : 2.0f));

    const CString unit = Unit();
    CString text = ValueLabel(record.name, v.point, unit);
    if (!exportMode && hot) text += PixelLine(x, y);
    float offset = !exportMode && hot ? -30.0f : -20.0f;
    DrawLabel(t, format, record, text, {(r.left + r.right) / 2.0f, r.top}, offset, exportMode ? 0.5f : 1.0f, false,
              exportMode, args);
}

void ROISpotInterface::DrawCreating(ROIRecord& record, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                                    IDWriteTextFormat*) {
    if (!record.config.enabled) return;
    PointF p = ToScreen(record.config.x, record.config.y);
    brush->SetColor(RecordColor(record.color));
    brush->SetOpacity(1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    Line(t, brush, p.x - 10, p.y, p.x + 10, p.y, 1.0f);
    Line(t, brush, p.x, p.y - 10, p.x, p.y + 10, 1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

void ROI3x3SpotInterface::Draw(ROIRecord& record, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                               IDWriteTextFormat* format, int exportMode, const ROIExportArgs& args) {
    const int x = record.config.x, y = record.config.y;
    RectF r;
    float cw = 0.0f, ch = 0.0f;
    if (exportMode) {
        r = RectF((x - 1) * args.scaleX, (y - 1) * args.scaleY, (x + 2) * args.scaleX, (y + 2) * args.scaleY);
    } else {
        PointF a = ToScreen(x - 1, y - 1), b = ToScreen(x + 2, y + 2);
        r = RectF(a.x, a.y, b.x, b.y);
        PointF c0 = ToScreen(x, y), c1 = ToScreen(x + 1, y + 1);
        cw = c1.x - c0.x;
        ch = c1.y - c0.y;
    }
    const float key[4] = {r.left, r.top, r.right, r.bottom};
    ROILabelValues v = LabelValues(record, key, exportMode);
    const bool hot = IsHot(record);

    ROIAlarmStyle alarm;
    if (CurrentAlarm(record, exportMode, args, alarm)) {
        brush->SetColor(AlarmColor(alarm.color, exportMode));
        brush->SetOpacity(1.0f);
        DrawCornerTicks(t, brush, r, cw, ch, alarm.thickness);
    }
    brush->SetColor(RecordColor(record.color));
    brush->SetOpacity(1.0f);
    DrawCornerTicks(t, brush, r, cw, ch, exportMode ? 2.0f : (hot ? 3.0f : 2.0f));

    const CString unit = Unit();
    CString text = RangeLabel(record.name, v.maximum, v.minimum, unit);
    if (!exportMode && hot) text += PixelLine(x, y);
    float offset = !exportMode && hot ? -30.0f : -20.0f;
    DrawLabel(t, format, record, text, {(r.left + r.right) / 2.0f, r.top}, offset, 0.5f, true, exportMode, args);
}

void ROI3x3SpotInterface::DrawCreating(ROIRecord& record, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                                       IDWriteTextFormat*) {
    if (!record.config.enabled) return;
    PointF p = ToScreen(record.config.x, record.config.y);
    brush->SetColor(RecordColor(record.color));
    brush->SetOpacity(1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    const float x = p.x, y = p.y;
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
