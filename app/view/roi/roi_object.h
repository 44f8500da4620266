#pragma once
// The drawable half of a ROI: one object per ROI, holding only view state (screen handles, drag state, the
// label cache, the alarm blink). Every operation is handed the ROIRecord it works on: a camera slot's record,
// or the manager's working record while a ROI is drawn or copied.
#include "app/records/camera_records.h"
#include "app/d2dui/d2d_manager.h"
#include "app/figures/layer_key.h"
#include "app/figures/image_label.h"
#include "app/figures/placed_sprite.h"
#include "app/figures/roi_figure.h"
#include "app/foundation/value_types.h"
#include "app/view/roi/roi_geometry.h"
#include "app/view/roi/roi_label.h"

#include <d2d1.h>
#include <dwrite.h>

#include <functional>
#include <vector>

class ThermalCamera;
class ROIMan;
struct FrameSlot;

// Where a ROI's hottest and coldest pixels are marked on the view.
struct ROIExtremeMarks {
    PointF hottest, coldest;
};

// What the ROI objects need of the image view: its coordinate mapping and its window.
class IROIView {
public:
    virtual ~IROIView() = default;
    virtual PointF ScreenToImage(PointF client, const RectF* override, bool clamp) const = 0;
    virtual PointF ImageToScreen(PointF image) const = 0;
    virtual RectF ImageRectToScreen(const RectF& image) const = 0;
    virtual RectF GetZoomRect() const = 0;
    virtual float ZoomScaleX() const = 0;
    virtual float ZoomScaleY() const = 0;
    virtual RectF ClientRectF() const = 0;
    // The window that takes the mouse capture while a ROI is pressed or drawn; null in pure tests.
    virtual HWND ViewWindow() const = 0;
};

// The four links every object is built with; none is owned.
struct ROILinks {
    ThermalCamera* camera = nullptr;
    IROIView* view = nullptr;
    HWND mainWindow = nullptr;
    ROIMan* manager = nullptr;
};

class _roi_obejct_interface_ {
public:
    _roi_obejct_interface_();
    virtual ~_roi_obejct_interface_();
    _roi_obejct_interface_(const _roi_obejct_interface_&) = delete;
    _roi_obejct_interface_& operator=(const _roi_obejct_interface_&) = delete;

    virtual void OnDragMove(ROIRecord& record, UINT flags, POINT point) {}
    virtual int HitTestHandle(ROIRecord& record, POINT point) { return 1; }
    virtual int HitTestBody(ROIRecord& record, POINT point) { return 1; }
    virtual void OnCreateMove(ROIRecord& record, POINT point, int placement) {}
    virtual int OnPress(ROIRecord& record, POINT point, int index) { return 1; }
    virtual int OnRelease(ROIRecord& record, POINT point) { return 1; }
    virtual void OnCreateBegin(ROIRecord& record, POINT point) {}
    virtual void OnCreateEnd(ROIRecord& record, POINT point) {}
    virtual int OnCreateRButtonDown(ROIRecord& record, POINT point) { return 0; }
    virtual int OnCreateRButtonUp(ROIRecord& record, POINT point) { return 0; }
    // The ROI's figure on the view, with the handles of a hovered or selected ROI.
    virtual void Draw(ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                      IDWriteTextFormat* format) = 0;
    virtual void DrawCreating(ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                              IDWriteTextFormat* format) = 0;
    virtual void UpdateLayout(ROIRecord& record) {}
    virtual void InsertVertex(int segment, POINT imagePoint, ROIRecord& record) {}
    virtual void DeleteVertex(ROIRecord& record) {}

    // How Draw treats the ROI's label and the markers of its extremes. The live view draws its figures into a
    // layer that it keeps while they stay the same, without these two, which follow the values and change far more
    // often; it gathers them apart (Draw with a null target then draws nothing) and lays them on its picture.
    // Gathering, the values come from frame, the one whose picture the view composes (null: the published one).
    enum class LabelMode { kDraw, kLeaveOut, kGather };
    void SetLabelMode(LabelMode mode, std::vector<PlacedSprite>* labels = nullptr,
                      std::vector<ROIExtremeMarks>* extremes = nullptr, const FrameSlot* frame = nullptr);
    // What the figure without its label and markers shows at this paint, as bytes: its shape and colour, whether
    // it is hovered or selected, its handles, and the alarm look of the blink's current phase.
    void AppendFigureKey(const ROIRecord& record, LayerKey& key);

    // The polygon's vertex under the cursor when its menu opened; -1 for the other kinds.
    virtual int HoveredVertex() const { return -1; }
    virtual void SetVertexToDelete(int vertex) {}

    // The label cache (geometry key, values, refresh tick, first-draw flag).
    LabelCache labelCache;
    ROILabelValues cached;

protected:
    explicit _roi_obejct_interface_(const ROILinks& links);

    int ImageWidth() const;
    int ImageHeight() const;
    // A client point as a whole image pixel, clamped into the image.
    IPoint ImagePoint(POINT p) const;
    IPoint ImagePointUnclamped(POINT p) const;
    PointF ToScreen(int x, int y) const;
    // The screen rectangle of pixel (x, y) and its centre.
    RectF PixelRect(int x, int y) const;
    PointF PixelCentre(int x, int y) const;
    // Whether this ROI is the manager's hovered or selected one.
    bool IsHovered(const ROIRecord& record) const;
    bool IsSelected(const ROIRecord& record) const;
    bool IsHot(const ROIRecord& record) const { return IsHovered(record) || IsSelected(record); }
    bool HasSelection() const;
    bool IsPlacing() const;

    void Capture() const;
    void ReleaseCaptureIfOurs() const;
    void ApplyROI(const ROIRecord& record, int save) const;
    // A press remembers the geometry; its release applies the ROI and stores it in the settings only when the
    // drag changed it since, so a click that only selects writes no file.
    void RememberPressed(const ROIRecord& record);
    void ApplyReleased(const ROIRecord& record) const;
    // Ends a drawing: WM_ROI_COMMAND code 3 with the record to the main window.
    void PostDrawn(ROIRecord& record) const;

    // The frame's values of the ROI in the display unit (all zero before the first frame).
    ROILabelValues CurrentValues(const ROIRecord& record) const;
    // The cache rule: the cached values, read again when the rule says; the places of the extremes are always the
    // frame's own.
    ROILabelValues LabelValues(const ROIRecord& record, const float key[4]);
    CString Unit() const;

    // The active alarms of the ROI, at most four; their count.
    int ActiveAlarms(const ROIRecord& record, ROIAlarmStyle styles[4]) const;
    // The style to draw this paint, or false for nothing (the blink's dark phase, or no alarm).
    bool CurrentAlarm(const ROIRecord& record, ROIAlarmStyle& style);

    // The shared figure of the record on the view; handles draws the handles at their place in it.
    void DrawFigure(ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                    IDWriteTextFormat* format, const std::function<void()>& handles);
    // The handle squares: hovered and grabbed filled, the rest outlined (3.0 selected, 1.0 hovered).
    void DrawHandles(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const ROIRecord& record,
                     const RectF* squares, int count, int hovered, int grabbed) const;
    // A ROI's label, fitted into the image on screen.
    void DrawLabel(ID2D1RenderTarget* target, IDWriteTextFormat* format, const ROIFigureLabel& label);
    // A small number text ("%d") near a handle, kept inside `bounds`.
    void DrawHandleText(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const ROIRecord& record,
                        const CString& text, RectF box, const RectF& bounds) const;
    RectF ImageExtent() const;
    uint32_t Now() const;
    // The handles' places and states in a figure's key; the kinds with handles add theirs.
    virtual void AppendHandleKey(LayerKey& key) const {}
    static void AppendHandles(LayerKey& key, const RectF* handles, int count, int hovered, int grabbed);

    ROILinks links_;
    ROIAlarmBlink blink_;

private:
    // The label as last drawn, stamped from a bitmap while it stays the same.
    ImageLabelStamp labelStamp_;
    LabelMode labelMode_ = LabelMode::kDraw;
    std::vector<PlacedSprite>* gathered_ = nullptr;
    std::vector<ROIExtremeMarks>* gatheredExtremes_ = nullptr;
    const FrameSlot* paintFrame_ = nullptr;
    void GatherLabel(IDWriteTextFormat* format, const ROIFigureLabel& label);

    struct Geometry {
        int32_t x = 0, y = 0, width = 0, height = 0, pointCount = 0;
        __thermal_camera_isp_point__ points[20] = {};
    };
    static Geometry GeometryOf(const ROIRecord& record);
    Geometry pressed_;
};

// A new object of the kind with the links; null for a code outside 0..5.
_roi_obejct_interface_* CreateROIObject(int kind, const ROILinks& links);
