// Winsock before windows.h: the camera header needs it.
#include <winsock2.h>

#include "app/view/roi/roi_object.h"

#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2d_manager.h"
#include "app/foundation/environment.h"
#include "app/foundation/my_helper.h"
#include "app/view/roi/roi_line.h"
#include "app/view/roi/roi_man.h"
#include "app/view/roi/roi_polygon.h"
#include "app/view/roi/roi_rect.h"
#include "app/view/roi/roi_spot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

_roi_obejct_interface_::_roi_obejct_interface_() { blink_.Reset(GetTickCount()); }

_roi_obejct_interface_::_roi_obejct_interface_(const ROILinks& links) : links_(links) {
    // The tick is read once, so that the label refresh and the alarm blink start from the same
    // moment.
    labelCache.lastTick = GetTickCount();
    blink_.Reset(labelCache.lastTick);
}

_roi_obejct_interface_::~_roi_obejct_interface_() = default;

int _roi_obejct_interface_::ImageWidth() const { return links_.camera ? static_cast<int>(links_.camera->Width()) : 0; }
int _roi_obejct_interface_::ImageHeight() const {
    return links_.camera ? static_cast<int>(links_.camera->Height()) : 0;
}

IPoint _roi_obejct_interface_::ImagePoint(POINT p) const {
    // Without a view, client coordinates are taken as image pixels unchanged; ToScreen makes the
    // same assumption in the other direction.
    if (!links_.view) return {p.x, p.y};
    return ToPixel(links_.view->ScreenToImage({float(p.x), float(p.y)}, nullptr, true));
}

IPoint _roi_obejct_interface_::ImagePointUnclamped(POINT p) const {
    if (!links_.view) return {p.x, p.y};
    PointF f = links_.view->ScreenToImage({float(p.x), float(p.y)}, nullptr, false);
    // Floor, not a plain cast, because a cast rounds towards zero: -0.5 would become pixel 0,
    // inside the image, while floor gives -1 and keeps the point outside.
    return {static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y))};
}

PointF _roi_obejct_interface_::ToScreen(int x, int y) const {
    PointF p{float(x), float(y)};
    return links_.view ? links_.view->ImageToScreen(p) : p;
}

RectF _roi_obejct_interface_::PixelRect(int x, int y) const {
    // A pixel covers one whole unit of image space: pixel (10, 20) runs from (10, 20) to (11, 21),
    // so its size on the screen follows the zoom.
    PointF a = ToScreen(x, y), b = ToScreen(x + 1, y + 1);
    return RectF(a.x, a.y, b.x, b.y);
}

// ToScreen alone would give the pixel's top left corner, half a pixel away from its middle.
PointF _roi_obejct_interface_::PixelCentre(int x, int y) const { return PixelRect(x, y).Center(); }

bool _roi_obejct_interface_::IsHovered(const ROIRecord& r) const {
    // The manager uses -1 for "nothing hovered"; without the index test a record with index -1
    // would count as hovered whenever nothing is. IsSelected needs the test for the same reason.
    return links_.manager && r.index >= 0 && links_.manager->GetHoveredROI() == r.index;
}
bool _roi_obejct_interface_::IsSelected(const ROIRecord& r) const {
    return links_.manager && r.index >= 0 && links_.manager->GetSelectedROI() == r.index;
}
bool _roi_obejct_interface_::HasSelection() const { return links_.manager && links_.manager->GetSelectedROI() >= 0; }
bool _roi_obejct_interface_::IsPlacing() const { return links_.manager && links_.manager->IsPlacing(); }

void _roi_obejct_interface_::Capture() const {
    if (links_.view && links_.view->ViewWindow()) SetCapture(links_.view->ViewWindow());
}

void _roi_obejct_interface_::ReleaseCaptureIfOurs() const {
    // The capture is released only while the view's window holds it, so that a capture taken by
    // another window in the meantime is left alone.
    if (links_.view && links_.view->ViewWindow() && GetCapture() == links_.view->ViewWindow()) ReleaseCapture();
}

// Sends a ROI's shape to the camera and has the camera apply it; save 1 also stores it. The
// manager's working record is recognised by its address and skips the edit, so a drawing in
// progress does not overwrite the slot's record from here.
void _roi_obejct_interface_::ApplyROI(const ROIRecord& record, int save) const {
    if (!links_.camera || record.index < 0 || record.index >= kROISlotCount) return;
    // The object moved the manager's copy of the slot's record: its shape goes back in one edit, so that the
    // stream thread sees the ROI before the step or after it, never half of it.
    if (!links_.manager || &record != &links_.manager->WorkingRecord()) {
        // Only config and rect are copied. The slot's other fields stay as the camera has them, so
        // a name or colour changed there is not overwritten by the manager's older copy.
        links_.camera->EditROI(record.index, [&](CameraROISlot& slot) {
            slot.record.config = record.config;
            slot.record.rect = record.rect;
        });
    }
    links_.camera->ApplyROI(record.index, save);
}

_roi_obejct_interface_::Geometry _roi_obejct_interface_::GeometryOf(const ROIRecord& record) {
    const EngineROIConfig& c = record.config;
    // The braces fill the members by position, so this order must match the declaration of
    // Geometry; the points start empty and are copied below.
    Geometry g{c.x, c.y, c.width, c.height, c.pointCount, {}};
    std::copy(std::begin(c.points), std::end(c.points), g.points);
    return g;
}

// Takes the shape at the start of a drag. It has to run before the record is moved, since
// ApplyReleased compares against it to decide whether to store.
void _roi_obejct_interface_::RememberPressed(const ROIRecord& record) { pressed_ = GeometryOf(record); }

// Applies the ROI at the end of a drag but stores it only if the shape differs from the pressed
// one. A drag that moves x from 10 to 12 passes 1; a plain click, or a drag back to 10, passes 0.
// All entries of the point array are compared, including those beyond pointCount.
void _roi_obejct_interface_::ApplyReleased(const ROIRecord& record) const {
    const Geometry now = GeometryOf(record);
    const bool samePoints = std::equal(std::begin(now.points), std::end(now.points), std::begin(pressed_.points),
                                       [](const auto& a, const auto& b) { return a.x == b.x && a.y == b.y; });
    const bool changed = !samePoints || now.x != pressed_.x || now.y != pressed_.y || now.width != pressed_.width ||
                         now.height != pressed_.height || now.pointCount != pressed_.pointCount;
    ApplyROI(record, changed ? 1 : 0);
}

void _roi_obejct_interface_::PostDrawn(ROIRecord& record) const {
    // Code 3 is kROICmdDrawn. The message carries the record's address and is handled later, so
    // the record must still exist then: the manager's working record does, a local one would not.
    if (links_.mainWindow) PostMessageW(links_.mainWindow, WM_ROI_COMMAND, 3, reinterpret_cast<LPARAM>(&record));
}

ROILabelValues _roi_obejct_interface_::CurrentValues(const ROIRecord& record) const {
    ROILabelValues v;
    ThermalCamera* cam = links_.camera;
    // Without a camera, with an index outside the slots or before a frame can be copied, the
    // default values are returned.
    if (!cam || record.index < 0 || record.index >= kROISlotCount) return v;
    EngineROIStatistics s{};
    // The paint's own frame when it holds one: the published one may already be the next.
    if (paintFrame_)
        s = paintFrame_->rois[record.index].stats;
    else if (!cam->Frame().Copy([&](const FrameSlot& slot) { s = slot.rois[record.index].stats; }))
        return v;
    // The label's single value is the ROI's mean, next to its minimum and maximum.
    v.point = cam->ConvertTemperature(s.mean, 1);
    v.minimum = cam->ConvertTemperature(s.min, 1);
    v.maximum = cam->ConvertTemperature(s.max, 1);
    v.minPos = {s.minX, s.minY};
    v.maxPos = {s.maxX, s.maxY};
    return v;
}

ROILabelValues _roi_obejct_interface_::LabelValues(const ROIRecord& record, const float key[4]) {
    const int interval = EnvironmentMan::GetInstance().REFRESH_INTERVAL.load();
    const ROILabelValues now = CurrentValues(record);
    // If the cache holds a maximum of 36.5 and the frame now has 36.9 at another pixel, the label
    // still reads 36.5 until the next refresh, while maxPos already names the new pixel.
    if (labelCache.NeedsRefresh(key, Now(), interval)) cached = now;
    // Only the numbers wait for the interval, to stay readable: markers kept with them stood where the extremes
    // had been up to an interval before, off the picture under them.
    ROILabelValues shown = cached;
    shown.minPos = now.minPos;
    shown.maxPos = now.maxPos;
    return shown;
}

CString _roi_obejct_interface_::Unit() const { return EnvironmentMan::GetInstance().GetTempUnit(); }

// Fills styles with the looks of the alarms that are marked in the record's mask and shown by the
// camera, and returns their number. The caller's array must have room for four.
int _roi_obejct_interface_::ActiveAlarms(const ROIRecord& record, ROIAlarmStyle styles[4]) const {
    if (!links_.camera) return 0;
    AlarmLooks looks;
    for (int k = 0; k < kAlarmCount; ++k) {
        looks.enabled[k] = links_.camera->AlarmShown(k, looks.effect[k]);
    }
    return ActiveAlarmStyles(record.alarmMask, looks, styles);
}

bool _roi_obejct_interface_::CurrentAlarm(const ROIRecord& record, ROIAlarmStyle& style) {
    ROIAlarmStyle styles[4];
    int n = ActiveAlarms(record, styles);
    // One alarm is shown at a time: with two active and a step result of 1, styles[1] is used and
    // layers is 2. A negative result means nothing to show now, and style is left untouched.
    int at = blink_.Step(n, Now());
    if (at < 0) return false;
    style = styles[at];
    style.layers = n;
    return true;
}

// Describes the record to DrawROIFigure through a scene of callbacks. They capture this call's
// locals by reference and scene.alarm points at one, so the scene must not be kept after the call
// returns.
void _roi_obejct_interface_::DrawFigure(ROIRecord& record, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush,
                                        IDWriteTextFormat* format, const std::function<void()>& handles) {
    ROIFigureScene scene;
    scene.toTarget = [this](PointF p) { return links_.view ? links_.view->ImageToScreen(p) : p; };
    scene.live = true;
    scene.hot = IsHot(record);
    ROIAlarmStyle alarm;
    if (CurrentAlarm(record, alarm)) scene.alarm = &alarm;
    scene.unit = Unit();
    scene.values = [&](const float key[4]) { return LabelValues(record, key); };
    // In the figures-only pass neither branch runs, so the label leaves no trace on the kept
    // layer.
    scene.label = [&](const ROIFigureLabel& label) {
        if (labelMode_ == LabelMode::kDraw) DrawLabel(t, format, label);
        if (labelMode_ == LabelMode::kGather) GatherLabel(format, label);
    };
    if (labelMode_ != LabelMode::kDraw)
        scene.extremes = [this](PointF hottest, PointF coldest) {
            // The list is set only while gathering; in the figures-only pass the two points are
            // dropped here.
            if (gatheredExtremes_) gatheredExtremes_->push_back({hottest, coldest});
        };
    scene.handles = handles;
    DrawROIFigure(record, scene, t, brush);
}

void _roi_obejct_interface_::DrawHandles(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const ROIRecord& record,
                                         const RectF* squares, int count, int hovered, int grabbed) const {
    brush->SetColor(ROIRecordColor(record.color));
    brush->SetOpacity(1.0f);
    float width = IsSelected(record) ? 3.0f : 1.0f;
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    for (int i = 0; i < count; ++i) {
        D2D1_RECT_F r = D2D1::RectF(squares[i].left, squares[i].top, squares[i].right, squares[i].bottom);
        // A hovered or grabbed handle is filled, the others outlined. Passing -1 for either
        // matches no square, since i starts at 0.
        if (i == hovered || i == grabbed)
            t->FillRectangle(r, brush);
        else
            t->DrawRectangle(r, brush, width);
    }
    // The mode belongs to the render target and would otherwise stay aliased for everything drawn
    // after the handles.
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

RectF _roi_obejct_interface_::ImageExtent() const {
    if (!links_.view) return RectF();
    return ImageExtentOnScreen(links_.view->ClientRectF(), links_.view->GetZoomRect(), links_.view->ZoomScaleX(),
                               links_.view->ZoomScaleY(), ImageWidth(), ImageHeight());
}

void _roi_obejct_interface_::DrawLabel(ID2D1RenderTarget* t, IDWriteTextFormat* format, const ROIFigureLabel& label) {
    if (!format) return;
    // The text is measured first because the placement needs the label's size to fit it to the
    // image's extent. GatherLabel places its box the same way, so both paths put a label at the
    // same spot.
    const LabelBoxI box = PlaceROILabel(label, labelStamp_.Measure(label.look.text, format), ImageExtent());
    labelStamp_.Draw(t, format, label.look, box.left, box.top, box.width, box.height);
}

// Chooses what the next figure pass does with labels and extremes. The lists and the frame are
// borrowed, not owned: another mode must be set before they go away, which clears the pointers. As
// the frame is kept only while gathering, CurrentValues reads the published frame in the other
// modes.
void _roi_obejct_interface_::SetLabelMode(LabelMode mode, std::vector<PlacedSprite>* labels,
                                          std::vector<ROIExtremeMarks>* extremes, const FrameSlot* frame) {
    labelMode_ = mode;
    gathered_ = mode == LabelMode::kGather ? labels : nullptr;
    gatheredExtremes_ = mode == LabelMode::kGather ? extremes : nullptr;
    paintFrame_ = mode == LabelMode::kGather ? frame : nullptr;
}

void _roi_obejct_interface_::GatherLabel(IDWriteTextFormat* format, const ROIFigureLabel& label) {
    if (!format || !gathered_) return;
    const LabelBoxI box = PlaceROILabel(label, labelStamp_.Measure(label.look.text, format), ImageExtent());
    PlacedSprite placed;
    placed.sprite = LabelSpriteCache::Shared().Get(format, label.look, box.width, box.height);
    placed.left = box.left;
    placed.top = box.top;
    // A label for which the cache has no sprite is left out, so the list never holds an empty one.
    if (placed.sprite) gathered_->push_back(std::move(placed));
}

// Adds what decides the figure's look to the layer key. Anything new that changes the drawing must
// be added here too, or the kept layer will show the old picture. Temperatures are absent because
// labels are gathered apart from the layer.
void _roi_obejct_interface_::AppendFigureKey(const ROIRecord& record, LayerKey& key) {
    // The configuration up to its isotherm band: all four-byte fields, no padding.
    key.AddBytes(&record.config, offsetof(EngineROIConfig, iso));
    key.Add(record.index).Add(record.color).Add(record.flag);
    key.Add(IsHovered(record)).Add(IsSelected(record)).Add(HasSelection());
    ROIAlarmStyle alarm;
    const bool alarmShown = CurrentAlarm(record, alarm);
    // The flag goes in before the optional style values, so an alarm that appears or disappears
    // changes the key by itself.
    key.Add(alarmShown);
    if (alarmShown) key.Add(alarm.color).Add(alarm.fill).Add(alarm.alpha).Add(alarm.thickness).Add(alarm.layers);
    AppendHandleKey(key);
}

void _roi_obejct_interface_::AppendHandles(LayerKey& key, const RectF* handles, int count, int hovered,
                                           int grabbed) {
    for (int i = 0; i < count; ++i) {
        const float corners[4] = {handles[i].left, handles[i].top, handles[i].right, handles[i].bottom};
        key.Add(corners);
    }
    // DrawHandles fills the squares with these two indices, so a change of either has to redraw
    // the layer even when no corner moved.
    key.Add(hovered).Add(grabbed);
}

void _roi_obejct_interface_::DrawHandleText(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const ROIRecord& record,
                                            const CString& text, RectF box, const RectF& bounds) const {
    IDWriteTextFormat* f = D2DManager::GetInstance().GetTextFormat(L"Arial", 15.0f, 0, 1, 4);
    if (!f) return;
    // The box is a by-value copy, so fitting it into the bounds does not move the caller's
    // rectangle.
    box = MyHelper::FitRectInside(box, bounds);
    brush->SetColor(ROIRecordColor(record.color));
    brush->SetOpacity(1.0f);
    t->DrawText(text.GetString(), static_cast<UINT32>(text.GetLength()), f,
                D2D1::RectF(box.left, box.top, box.right, box.bottom), brush);
}

// Milliseconds that wrap to 0 after about 49.7 days, so two readings should be compared by their
// unsigned difference, not by which is larger.
uint32_t _roi_obejct_interface_::Now() const { return GetTickCount(); }

// Makes the object that draws and edits one ROI of the kind. The caller takes over the new object
// and must handle null, which an unknown kind returns.
_roi_obejct_interface_* CreateROIObject(int kind, const ROILinks& links) {
    switch (kind) {
        case kROISpot: return new ROISpotInterface(links);
        case kROISpot3x3: return new ROI3x3SpotInterface(links);
        case kROILine: return new ROILineInterface(links);
        case kROIRect: return new ROIRectInterface(links);
        case kROIEllipse: return new ROIEllipseInterface(links);
        case kROIPolygon: return new ROIPolygonInterface(links);
        default: return nullptr;
    }
}
