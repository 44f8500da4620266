#pragma once
// The spot (one pixel) and the 3x3 spot (a 3 x 3 block around a centre pixel): placed with one click, moved by
// dragging, no handles.
#include "app/view/roi/roi_object.h"

class ROISpotBase : public _roi_obejct_interface_ {
public:
    void OnDragMove(ROIRecord& record, UINT flags, POINT point) override;
    int HitTestHandle(ROIRecord&, POINT) override { return 0; }
    int HitTestBody(ROIRecord& record, POINT point) override;
    void OnCreateMove(ROIRecord& record, POINT point, int placement) override;
    int OnPress(ROIRecord& record, POINT point, int index) override;
    int OnRelease(ROIRecord& record, POINT point) override;
    void OnCreateBegin(ROIRecord& record, POINT point) override;
    void OnCreateEnd(ROIRecord& record, POINT point) override;

protected:
    ROISpotBase(const ROILinks& links, bool block) : _roi_obejct_interface_(links), block_(block) {}
    // Drag step: the unclamped cursor pixel less the grab offset, clamped.
    void Move(ROIRecord& record, POINT point);

    bool block_;
    int dragging_ = 0;
    IPoint grab_;
};

class ROISpotInterface : public ROISpotBase {
public:
    explicit ROISpotInterface(const ROILinks& links) : ROISpotBase(links, false) {}
    void Draw(ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
              IDWriteTextFormat* format) override;
    void DrawCreating(ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                      IDWriteTextFormat* format) override;
};

class ROI3x3SpotInterface : public ROISpotBase {
public:
    explicit ROI3x3SpotInterface(const ROILinks& links) : ROISpotBase(links, true) {}
    void Draw(ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
              IDWriteTextFormat* format) override;
    void DrawCreating(ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                      IDWriteTextFormat* format) override;
};
