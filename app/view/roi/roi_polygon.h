/*
 * Keeps the mouse state that links the separate events of one polygon edit. HitTestHandle writes
 * the hovered vertex, OnPress turns it into a grabbed vertex or a move of the whole, Step acts on
 * that choice, and OnRelease clears it. The vertices themselves stay in the record; the handle
 * squares here are derived from them and go stale until UpdateLayout runs.
 */
#pragma once
// A closed polygon of 3 to 20 vertices, built click by click and finished with the right button (or at the
// twentieth vertex); vertices can be added and removed from the ROI menu.
#include "app/view/roi/roi_object.h"

class ROIPolygonInterface : public _roi_obejct_interface_ {
public:
    explicit ROIPolygonInterface(const ROILinks& links) : _roi_obejct_interface_(links) {}
    void OnDragMove(ROIRecord& record, UINT flags, POINT point) override;
    int HitTestHandle(ROIRecord& record, POINT point) override;
    int HitTestBody(ROIRecord& record, POINT point) override;
    void OnCreateMove(ROIRecord& record, POINT point, int placement) override;
    int OnPress(ROIRecord& record, POINT point, int index) override;
    int OnRelease(ROIRecord& record, POINT point) override;
    void OnCreateBegin(ROIRecord& record, POINT point) override;
    void OnCreateEnd(ROIRecord& record, POINT point) override;
    int OnCreateRButtonDown(ROIRecord& record, POINT point) override;
    int OnCreateRButtonUp(ROIRecord& record, POINT point) override;
    void Draw(ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
              IDWriteTextFormat* format) override;
    void DrawCreating(ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                      IDWriteTextFormat* format) override;
    void UpdateLayout(ROIRecord& record) override;
    void InsertVertex(int segment, POINT imagePoint, ROIRecord& record) override;
    void DeleteVertex(ROIRecord& record) override;

    int HoveredVertex() const override { return hovered_; }
    void SetVertexToDelete(int vertex) override { toDelete_ = vertex; }

private:
    void Step(ROIRecord& record, POINT point);
    int Count(const ROIRecord& record) const;

    void AppendHandleKey(LayerKey& key) const override {
        // The key takes the whole handle array, since no record is at hand to tell how many
        // squares are in use.
        AppendHandles(key, handles_, int(sizeof handles_ / sizeof handles_[0]), hovered_, grabbed_);
    }
    RectF handles_[kMaxROIPoints];
    int hovered_ = -1;
    int grabbed_ = -1;
    int moving_ = 0;
    // Pressed pixel minus vertex, per vertex; filled by OnPress and meaningful only while moving_
    // is set.
    IPoint offsets_[kMaxROIPoints];
    // Set through SetVertexToDelete and read by DeleteVertex; -1 means no request.
    int toDelete_ = -1;
};
