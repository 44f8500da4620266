/*
 * Holds the interaction state of a line between mouse events, while the end points themselves live
 * in the ROIRecord passed to each call.
 */
#pragma once
// A straight segment between two image pixels, with a handle at each end.
#include "app/view/roi/roi_object.h"

class ROILineInterface : public _roi_obejct_interface_ {
public:
    explicit ROILineInterface(const ROILinks& links) : _roi_obejct_interface_(links) {}
    void OnDragMove(ROIRecord& record, UINT flags, POINT point) override;
    int HitTestHandle(ROIRecord& record, POINT point) override;
    int HitTestBody(ROIRecord& record, POINT point) override;
    void OnCreateMove(ROIRecord& record, POINT point, int placement) override;
    int OnPress(ROIRecord& record, POINT point, int index) override;
    int OnRelease(ROIRecord& record, POINT point) override;
    void OnCreateBegin(ROIRecord& record, POINT point) override;
    void OnCreateEnd(ROIRecord& record, POINT point) override;
    void Draw(ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
              IDWriteTextFormat* format) override;
    void DrawCreating(ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                      IDWriteTextFormat* format) override;
    void UpdateLayout(ROIRecord& record) override;

private:
    void Step(ROIRecord& record, POINT point);
    void Place(ROIRecord& record, POINT point);

    // Hover and grab go into the key with the squares, so a change of highlight alters it even
    // when the line stays put.
    void AppendHandleKey(LayerKey& key) const override {
        AppendHandles(key, handles_, int(sizeof handles_ / sizeof handles_[0]), hovered_, grabbed_);
    }
    // In client pixels, so they go stale when the zoom changes until UpdateLayout runs again.
    RectF handles_[2];
    int hovered_ = -1;
    // The end being dragged, 0 or 1; -1 when none is.
    int grabbed_ = -1;
    int moving_ = 0;
    // Cursor minus the box's top-left at the press, in image pixels.
    IPoint grab_;
    // Corner codes of the two ends, taken at the press and used for the whole move.
    int corners_[2] = {0, 0};
};
