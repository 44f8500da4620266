#pragma once
// A ROI drawn from its record: its outline, the active alarm's highlight, the markers of its extremes and its
// label, the same code for the live view and for exported pictures and videos. The figure knows nothing of the
// camera or the view: the caller hands it the record, the values the label shows, the alarm to show and how
// image pixels land on the target.
#include "app/d2dui/d2d_manager.h"
#include "app/figures/image_label.h"
#include "app/figures/pixel_blend.h"
#include "app/figures/roi_figure_geometry.h"
#include "app/foundation/value_types.h"
#include "app/records/camera_records.h"

#include <d2d1.h>
#include <dwrite.h>

#include <functional>

// One active alarm's look on a ROI.
struct ROIAlarmStyle {
    int color = 255;
    int fill = 0;
    float alpha = 1.0f;
    float thickness = 6.0f;
    // The highlight is laid on once for each active alarm, so a translucent fill deepens with their number.
    int layers = 1;
};

// Whether each alarm is on, and how it looks when raised.
struct AlarmLooks {
    bool enabled[kAlarmCount] = {};
    AlarmEffect effect[kAlarmCount];
};
// The looks of the alarms raised on a ROI (bit n of mask: alarm n), at most four, each with layers 1; their
// count.
int ActiveAlarmStyles(uint32_t mask, const AlarmLooks& looks, ROIAlarmStyle styles[4]);

// The values a label shows, in the display unit, and the pixel positions of the extremes.
struct ROILabelValues {
    float point = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    IPoint minPos;
    IPoint maxPos;
};

// A ROI's label: its text, centred on anchor.x with its middle `offset` from anchor.y, outlined in the ROI's
// colour.
struct ROIFigureLabel {
    ImageLabel look;
    PointF anchor;
    float offset = 0.0f;
};
// The whole-pixel layout box of a label of the measured size, moved inside bounds.
struct LabelBoxI {
    int left = 0, top = 0, width = 0, height = 0;
};
LabelBoxI PlaceROILabel(const ROIFigureLabel& label, TextSize size, const RectF& bounds);

struct ROIFigureScene {
    // Image pixel coordinates to the target's.
    std::function<PointF(PointF)> toTarget;
    // The live view: its figures sit on pixel centres and the hot ROI shows its coordinates. An exported picture
    // places them on the scaled pixel corners and writes its pixels with red and blue exchanged, which the
    // alarm colours make up for.
    bool live = false;
    bool hot = false;
    // The alarm to show, or null.
    const ROIAlarmStyle* alarm = nullptr;
    CString unit;
    // The values of the label, asked with the figure's place on the target (four numbers that change when it
    // moves or is zoomed).
    std::function<ROILabelValues(const float key[4])> values;
    std::function<void(const ROIFigureLabel&)> label;
    // Where the markers of the extremes go (the hottest first), when they are shown: set, it is handed their
    // places instead of the figure drawing them (the live view lays them on its picture with its labels).
    std::function<void(PointF hottest, PointF coldest)> extremes;
    // The live view's handles, drawn at their place in the figure's order.
    std::function<void()> handles;
};

void DrawROIFigure(const ROIRecord& record, const ROIFigureScene& scene, ID2D1RenderTarget* target,
                   ID2D1SolidColorBrush* brush);

// A ROI of an exported picture: pixels scaled into the image region, the label measured and drawn directly and
// kept inside bounds.
struct ROIExportView {
    float scaleX = 1.0f, scaleY = 1.0f;
    RectF bounds;
    IDWriteTextFormat* format = nullptr;
};
void DrawExportedROI(const ROIRecord& record, const ROILabelValues& values, const ROIAlarmStyle* alarm,
                     const CString& unit, const ROIExportView& view, ID2D1RenderTarget* target,
                     ID2D1SolidColorBrush* brush);

// The marker of a ROI's hottest (red) or coldest (blue) pixel, drawn on opaque CPU pixels as the figure draws it.
void FillExtremeMarker(const PixelRows& picture, PointF p, bool hottest);

// The parts the view's shapes also draw while a ROI is being made.
D2D1_COLOR_F ROIRecordColor(int color);
// The eight outward ticks at the corners of a 3x3 block's rectangle.
void DrawCornerTicks(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const RectF& r, float cellWidth,
                     float cellHeight, float width);
