/*
 * Draws one region on a Direct2D target and hands its label to the scene, for the live view and
 * for exported pictures alike. DrawROIFigure makes a short-lived Figure, which maps image pixels
 * through toTarget, asks the scene for values, draws the alarm and the outline when there is a
 * target, and passes on the label text with its anchor. The scene's callbacks decide where values
 * come from and what becomes of labels, markers and handles; DrawExportedROI fills in those a
 * picture needs. The steps share one brush, so its colour and opacity have to be set before each
 * use.
 */
#include "app/figures/roi_figure.h"

#include "app/figures/roi_label_text.h"
#include "app/foundation/my_helper.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

D2D1_COLOR_F AlarmColor(int color, bool exchange) {
    CLR c(color);
    if (exchange) std::swap(c.r, c.b);
    return D2D1::ColorF(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
}

void Line(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, float x0, float y0, float x1, float y1, float w) {
    t->DrawLine(D2D1::Point2F(x0, y0), D2D1::Point2F(x1, y1), b, w);
}

// The arms reach half the box from its centre, but at least 10 across and 8 up and down, so a
// pixel shown 4 by 4 still gets a cross 20 by 16. Aliased drawing keeps the straight arms sharp;
// the mode is put back for the shapes that follow.
void DrawCross(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& r, float width) {
    PointF c = r.Center();
    float h = std::max(10.0f, (r.right - r.left) / 2.0f);
    float v = std::max(8.0f, (r.bottom - r.top) / 2.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    Line(t, b, c.x - h, c.y, c.x + h, c.y, width);
    Line(t, b, c.x, c.y - v, c.x, c.y + v, width);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

void DrawMinMaxMarkers(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, PointF maxPoint, PointF minPoint) {
    brush->SetOpacity(1.0f);
    const D2D1_COLOR_F outline = D2D1::ColorF(77 / 255.0f, 62 / 255.0f, 64 / 255.0f, 1.0f);
    auto marker = [&](PointF p, D2D1_COLOR_F fill) {
        D2D1_ELLIPSE e = D2D1::Ellipse(D2D1::Point2F(p.x, p.y), 3.0f, 3.0f);
        brush->SetColor(fill);
        t->FillEllipse(e, brush);
        brush->SetColor(outline);
        t->DrawEllipse(e, brush, 1.0f);
    };
    marker(maxPoint, D2D1::ColorF(1, 0, 0, 1));
    marker(minPoint, D2D1::ColorF(0, 0, 1, 1));
}

// The figure of one record on one target: the kinds share the mapping, the alarm and the label.
class Figure {
public:
    // Holds references to the record and the scene, so both must outlive the figure; DrawROIFigure
    // uses it within one statement.
    Figure(const ROIRecord& r, const ROIFigureScene& s, ID2D1RenderTarget* t, ID2D1SolidColorBrush* b)
        : r_(r), s_(s), t_(t), b_(b) {}

    void Draw() {
        switch (r_.config.type) {
            case kROISpot: Spot(); break;
            case kROISpot3x3: Block(); break;
            case kROILine: LineFigure(); break;
            case kROIRect: Box(false); break;
            case kROIEllipse: Box(true); break;
            case kROIPolygon: Polygon(); break;
            default: break;
        }
    }

private:
    PointF At(int x, int y) const { return s_.toTarget({float(x), float(y)}); }
    // A pixel spans from its own corner to the next pixel's. At a scale of 4, pixel (10, 5)
    // becomes (40, 20) to (44, 24), with its centre at (42, 22).
    RectF Pixel(int x, int y) const {
        const PointF a = At(x, y), b = At(x + 1, y + 1);
        return RectF(a.x, a.y, b.x, b.y);
    }
    // Where the figure puts a pixel: its centre on screen, its scaled corner in a picture.
    PointF Place(int x, int y) const { return s_.live ? Pixel(x, y).Center() : At(x, y); }
    bool LiveHot() const { return s_.live && s_.hot; }
    // Without a target only the values and the label are worked out: the live view lays its labels on its picture
    // apart from the figures.
    bool Shapes() const { return t_ && b_; }
    // The scene gets the figure's four coordinates as a key in a local array, which it may read
    // during the call but not keep. Without a callback the values are the defaults.
    ROILabelValues Values(float a, float b, float c, float d) const {
        const float key[4] = {a, b, c, d};
        return s_.values ? s_.values(key) : ROILabelValues{};
    }
    void Colour() const {
        b_->SetColor(ROIRecordColor(r_.color));
        b_->SetOpacity(1.0f);
    }
    // The alarm's colour and opacity on the brush; false when no alarm is shown.
    bool AlarmBrush(bool translucent) const {
        if (!s_.alarm) return false;
        b_->SetColor(AlarmColor(s_.alarm->color, !s_.live));
        // Alpha applies when the caller allows it and the alarm is filled; an alarm drawn as lines
        // stays solid.
        b_->SetOpacity(translucent && s_.alarm->fill ? s_.alarm->alpha : 1.0f);
        return true;
    }
    void Label(const CString& text, PointF anchor, float offset, float outlineWidth, bool colouredMarks) const {
        if (!s_.label) return;
        ROIFigureLabel label;
        label.look.text = text;
        label.look.outline = CLR(r_.color);
        label.look.outlineWidth = outlineWidth;
        label.look.colouredMarks = colouredMarks;
        label.anchor = anchor;
        label.offset = offset;
        s_.label(label);
    }
    float Offset() const { return LiveHot() ? -30.0f : -20.0f; }
    // A scene with its own callback gets the points even when there is no target. Drawing them
    // here changes the brush's colour, so Colour() is needed before anything more is drawn in the
    // region's colour.
    void Extremes(PointF hottest, PointF coldest) const {
        if (s_.extremes)
            s_.extremes(hottest, coldest);
        else if (Shapes())
            DrawMinMaxMarkers(t_, b_, hottest, coldest);
    }

    void Spot() {
        const int x = r_.config.x, y = r_.config.y;
        const RectF r = Pixel(x, y);
        const ROILabelValues v = Values(r.left, r.top, r.right, r.bottom);
        if (Shapes()) {
            // The alarm goes first and the region's own cross over it along the same lines, so the
            // alarm shows just where it is thicker.
            if (AlarmBrush(false)) DrawCross(t_, b_, r, s_.alarm->thickness);
            Colour();
            DrawCross(t_, b_, r, LiveHot() ? 5.0f : 2.0f);
        }
        CString text = ValueLabel(r_.name, v.point, s_.unit);
        if (LiveHot()) text += PixelLine(x, y);
        // The live view outlines a spot's label twice as thick as the other labels.
        Label(text, {(r.left + r.right) / 2.0f, r.top}, Offset(), s_.live ? 1.0f : 0.5f, false);
    }

    void Block() {
        const int x = r_.config.x, y = r_.config.y;
        // The block is the pixel with its eight neighbours: x = 10 runs from corner 9 to corner
        // 12, covering pixels 9, 10 and 11.
        const PointF a = At(x - 1, y - 1), b = At(x + 2, y + 2);
        const RectF r(a.x, a.y, b.x, b.y);
        // Zero outside the live view makes DrawCornerTicks fall back on its shortest ticks.
        float cw = 0.0f, ch = 0.0f;
        if (s_.live) {
            const RectF cell = Pixel(x, y);
            cw = cell.right - cell.left;
            ch = cell.bottom - cell.top;
        }
        const ROILabelValues v = Values(r.left, r.top, r.right, r.bottom);
        if (Shapes()) {
            if (AlarmBrush(false)) DrawCornerTicks(t_, b_, r, cw, ch, s_.alarm->thickness);
            Colour();
            DrawCornerTicks(t_, b_, r, cw, ch, LiveHot() ? 3.0f : 2.0f);
        }
        CString text = RangeLabel(r_.name, v.maximum, v.minimum, s_.unit);
        if (LiveHot()) text += PixelLine(x, y);
        Label(text, {(r.left + r.right) / 2.0f, r.top}, Offset(), 0.5f, true);
    }

    void BoxShape(const RectF& r, bool ellipse, bool fill, float width) const {
        if (ellipse) {
            const PointF c = r.Center();
            const D2D1_ELLIPSE e =
                D2D1::Ellipse(D2D1::Point2F(c.x, c.y), (r.right - r.left) / 2, (r.bottom - r.top) / 2);
            if (fill)
                t_->FillEllipse(e, b_);
            else
                t_->DrawEllipse(e, b_, width);
            return;
        }
        const D2D1_RECT_F d = D2D1::RectF(r.left, r.top, r.right, r.bottom);
        if (fill) {
            t_->FillRectangle(d, b_);
            return;
        }
        t_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        t_->DrawRectangle(d, b_, width);
        t_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    }

    void Box(bool ellipse) {
        const EngineROIConfig& c = r_.config;
        // The far corner is the outer edge of the last pixel: x = 10 with width 5 maps corners 10
        // and 15, which take in pixels 10 to 14.
        const PointF a = At(c.x, c.y), e = At(c.x + c.width, c.y + c.height);
        const RectF box(a.x, a.y, e.x, e.y);
        const ROILabelValues v = Values(box.left, box.top, box.right, box.bottom);
        if (Shapes()) {
            // Each layer blends over the one before, so a filled alarm grows denser: two layers at
            // alpha 0.5 cover 0.75 of what lies below.
            if (AlarmBrush(true))
                for (int layer = 0; layer < s_.alarm->layers; ++layer)
                    BoxShape(box, ellipse, s_.alarm->fill != 0, s_.alarm->thickness);
            Colour();
            BoxShape(box, ellipse, false, 1.0f);
        }
        if (r_.flag == 1) Extremes(Place(v.maxPos.x, v.maxPos.y), Place(v.minPos.x, v.minPos.y));
        if (Shapes() && LiveHot() && s_.handles) s_.handles();
        CString text = RangeLabel(r_.name, v.maximum, v.minimum, s_.unit);
        if (LiveHot()) text += BoxLine(c.x, c.y, c.width, c.height);
        Label(text, {(box.left + box.right) / 2.0f, box.top}, Offset(), 0.5f, true);
    }

    void LineFigure() {
        const auto& p0 = r_.config.points[0];
        const auto& p1 = r_.config.points[1];
        const PointF c0 = Place(p0.x, p0.y), c1 = Place(p1.x, p1.y);
        const ROILabelValues v = Values(c0.x, c0.y, c1.x, c1.y);
        CString text = RangeLabel(r_.name, v.maximum, v.minimum, s_.unit);
        if (LiveHot()) text += EndsLine(p0.x, p0.y, p1.x, p1.y);
        auto line = [&](float width) {
            t_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
            t_->DrawLine(D2D1::Point2F(c0.x, c0.y), D2D1::Point2F(c1.x, c1.y), b_, width);
            t_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
        };
        if (Shapes()) {
            if (AlarmBrush(false)) line(s_.alarm->thickness);
            Colour();
            line(1.0f);
        }
        if (r_.flag == 1) {
            auto at = [&](IPoint p) { return s_.live ? LineMarkerPoint(c0, c1, Pixel(p.x, p.y)) : At(p.x, p.y); };
            Extremes(at(v.maxPos), at(v.minPos));
        }
        if (Shapes() && LiveHot() && s_.handles) s_.handles();
        Label(text, {(c0.x + c1.x) / 2.0f, (c0.y + c1.y) / 2.0f}, s_.hot ? -30.0f : -20.0f, 0.5f, true);
    }

    void Polygon() {
        // The count is held to the size of the centres array; without points nothing is drawn and
        // no label is given.
        const int n = std::max(0, std::min<int>(r_.config.pointCount, kMaxROIPoints));
        if (n < 1) return;
        PointF centres[kMaxROIPoints];
        for (int i = 0; i < n; ++i) centres[i] = Place(r_.config.points[i].x, r_.config.points[i].y);
        if (Shapes()) PolygonShape(centres, n);
        const ROIRect box = BoundsOf(r_.config.points, n);
        // Unlike the other kinds, a polygon gives its bounds in image pixels as the key, not
        // target coordinates.
        const ROILabelValues v = Values(float(box.left), float(box.top), float(box.right), float(box.bottom));
        CString text = RangeLabel(r_.name, v.maximum, v.minimum, s_.unit);
        if (LiveHot()) text += CountLine(n);
        if (r_.flag == 1) {
            auto at = [&](IPoint p) {
                return s_.live ? PolygonMarkerPoint(centres, n, Pixel(p.x, p.y)) : At(p.x, p.y);
            };
            Extremes(at(v.maxPos), at(v.minPos));
        }
        // The label is anchored at the middle of the bounds, without an offset. The halving is in
        // whole pixels: 10 and 15 give 12.
        Label(text, At((box.left + box.right) / 2, (box.top + box.bottom) / 2), 0.0f, 0.5f, true);
    }

    void PolygonShape(const PointF* centres, int n) {
        Colour();
        D2DManager& d2d = D2DManager::GetInstance();
        ComPtr<ID2D1PathGeometry> path;
        // Each step depends on the one before: without a factory or a path nothing is outlined,
        // but the handles are still called.
        if (d2d.d2dFactory) d2d.d2dFactory->CreatePathGeometry(path.receive());
        ComPtr<ID2D1GeometrySink> sink;
        if (path) path->Open(sink.receive());
        if (sink) {
            sink->SetFillMode(D2D1_FILL_MODE_WINDING);
            sink->BeginFigure(D2D1::Point2F(centres[0].x, centres[0].y), D2D1_FIGURE_BEGIN_FILLED);
            for (int i = 1; i < n; ++i) sink->AddLine(D2D1::Point2F(centres[i].x, centres[i].y));
            sink->EndFigure(D2D1_FIGURE_END_CLOSED);
            sink->Close();
        }
        // Called before the alarm and the outline, so these lie over handles drawn on the same
        // target. Colour() then undoes whatever the callback may have left on the brush.
        if (LiveHot() && s_.handles) {
            s_.handles();
            Colour();
        }
        if (AlarmBrush(true)) {
            for (int layer = 0; path && layer < s_.alarm->layers; ++layer) {
                if (s_.alarm->fill)
                    t_->FillGeometry(path.get(), b_);
                else
                    t_->DrawGeometry(path.get(), b_, s_.alarm->thickness);
            }
        }
        // The outline keeps the brush of the alarm, when one is shown.
        if (path) t_->DrawGeometry(path.get(), b_, 1.0f);
    }

    const ROIRecord& r_;
    const ROIFigureScene& s_;
    ID2D1RenderTarget* t_;
    ID2D1SolidColorBrush* b_;
};

}  // namespace

// Fills styles from the front with the alarms that are both set in mask and enabled, and returns
// how many. With bits 0 and 1 set and alarm 0 disabled, alarm 1 goes to styles[0] and the result
// is 1; entries past the result are left as they were.
int ActiveAlarmStyles(uint32_t mask, const AlarmLooks& looks, ROIAlarmStyle styles[4]) {
    int n = 0;
    for (int k = 0; k < kAlarmCount && n < 4; ++k) {
        if (!(mask & (1u << k)) || !looks.enabled[k]) continue;
        const AlarmEffect& e = looks.effect[k];
        styles[n++] = {e.color, e.fill, e.alpha, static_cast<float>(e.thickness)};
    }
    return n;
}

LabelBoxI PlaceROILabel(const ROIFigureLabel& label, TextSize size, const RectF& bounds) {
    RectF box = LabelBox(label.anchor, size.width, size.height, label.offset);
    box = MyHelper::FitRectInside(box, bounds);
    LabelBoxI out;
    out.left = static_cast<int>(box.left);
    out.top = static_cast<int>(box.top);
    // Sizes come from the truncated edges, not from truncating the width: 10.6 to 50.4 gives left
    // 10 and width 50 - 10 = 40, so the right edge stays at 50.
    out.width = static_cast<int>(box.right) - out.left;
    out.height = static_cast<int>(box.bottom) - out.top;
    return out;
}

void FillExtremeMarker(const PixelRows& picture, PointF p, bool hottest) {
    if (!picture.data) return;
    // A disc of radius 3 outlined one pixel wide on its rim, each pixel covered by how far its centre lies inside
    // (as Direct2D's antialiased ellipse gives it), blended fill first, then the outline.
    const uint8_t fill[3] = {uint8_t(hottest ? 0 : 255), 0, uint8_t(hottest ? 255 : 0)};  // blue, green, red
    const uint8_t rim[3] = {64, 62, 77};
    auto blend = [](uint8_t* d, const uint8_t c[3], float coverage) {
        if (coverage <= 0.0f) return;
        const float keep = 1.0f - std::min(coverage, 1.0f);
        for (int i = 0; i < 3; ++i) d[i] = uint8_t(float(c[i]) * (1.0f - keep) + float(d[i]) * keep + 0.5f);
    };
    // The outline's coverage reaches zero 4 pixels from p, so this square holds every pixel
    // touched. It is cut to the picture, and a point well outside leaves the loops empty.
    const int x0 = std::max(0, int(std::floor(p.x - 4.0f))), x1 = std::min(picture.width - 1, int(p.x + 4.0f));
    const int y0 = std::max(0, int(std::floor(p.y - 4.0f))), y1 = std::min(picture.height - 1, int(p.y + 4.0f));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = float(x) + 0.5f - p.x, dy = float(y) + 0.5f - p.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            uint8_t* px = picture.data + size_t(y) * picture.stride + size_t(x) * 4;
            // A centre distance of 2.5 gives the fill coverage 1 and the outline 0.5; at 3 they
            // are 0.5 and 1; at 4 both are zero or less and blend skips them.
            blend(px, fill, 3.0f - d + 0.5f);
            blend(px, rim, 1.0f - std::fabs(d - 3.0f));
        }
}

D2D1_COLOR_F ROIRecordColor(int color) {
    CLR c(color);
    return D2D1::ColorF(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
}

void DrawCornerTicks(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& r, float cw, float ch, float s) {
    // h is half the line width: a horizontal tick runs that far past the corner to fill the notch
    // beside the vertical one. With s = 2 and cw = 0 the top left tick goes from L - 10 to L + 1.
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

void DrawROIFigure(const ROIRecord& record, const ROIFigureScene& scene, ID2D1RenderTarget* target,
                   ID2D1SolidColorBrush* brush) {
    if (!scene.toTarget) return;
    // Drawing needs both the target and the brush, so both are passed or neither; with neither,
    // values and label are still worked out.
    Figure(record, scene, target && brush ? target : nullptr, target && brush ? brush : nullptr).Draw();
}

void DrawExportedROI(const ROIRecord& record, const ROILabelValues& values, const ROIAlarmStyle* alarm,
                     const CString& unit, const ROIExportView& view, ID2D1RenderTarget* target,
                     ID2D1SolidColorBrush* brush) {
    ROIFigureScene scene;
    // The callbacks hold references to this call's arguments, which is enough because the scene
    // does not outlive the call.
    scene.toTarget = [&view](PointF p) { return PointF{p.x * view.scaleX, p.y * view.scaleY}; };
    scene.alarm = alarm;
    scene.unit = unit;
    scene.values = [&values](const float*) { return values; };
    scene.label = [&](const ROIFigureLabel& label) {
        if (!view.format) return;
        const TextSize size = D2DManager::GetInstance().MeasureTextInFormat(label.look.text, view.format);
        const LabelBoxI box = PlaceROILabel(label, size, view.bounds);
        DrawImageLabel(target, view.format, label.look, box.left, box.top, box.width, box.height);
    };
    DrawROIFigure(record, scene, target, brush);
}
