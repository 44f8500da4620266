#pragma once
// The rectangle and the ellipse inscribed in one: a rubber band while drawn, moved by the body, resized by
// eight handles. They share all their geometry and differ in the body test and the drawing.
#include "app/view/roi/roi_object.h"

class ROIBoxBase : public _roi_obejct_interface_ {
public:
    void OnDragMove(ROIRecord& record, UINT flags, POINT point) override;
    int HitTestHandle(ROIRecord& record, POINT point) override;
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

protected:
    ROIBoxBase(const ROILinks& links, bool ellipse) : _roi_obejct_interface_(links), ellipse_(ellipse) {}
    // x, y, width and height follow the bounding rectangle.
    static void SyncFromRect(ROIRecord& record);
    void Step(ROIRecord& record, POINT point);
    void Recentre(ROIRecord& record, POINT point);
    RectF ScreenBox(const ROIRecord& record) const;
    void Shape(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& r, bool fill, float width,
               ID2D1StrokeStyle* stroke) const;

    bool ellipse_;
    void AppendHandleKey(LayerKey& key) const override {
        AppendHandles(key, handles_, int(sizeof handles_ / sizeof handles_[0]), hovered_, grabbed_);
    }
    RectF handles_[8];
    int hovered_ = -1;
    int grabbed_ = -1;
    int moving_ = 0;
    IPoint grab_;
};

class ROIRectInterface : public ROIBoxBase {
public:
    explicit ROIRectInterface(const ROILinks& links) : ROIBoxBase(links, false) {}
    int HitTestBody(ROIRecord& record, POINT point) override;
};

class ROIEllipseInterface : public ROIBoxBase {
public:
    explicit ROIEllipseInterface(const ROILinks& links) : ROIBoxBase(links, true) {}
    int HitTestBody(ROIRecord& record, POINT point) override;
};
