#pragma once
// How the PNG and AVI compositions reach the ROI objects of the image view: the
// ROI manager implements it and the owner hands it to CameraOutputs. The call comes on a writer's thread,
// between the writer's BeginDraw and EndDraw; the manager keeps its objects alive (and unchanged) for it. The
// record is the writer's own copy, taken under the camera's configuration lock: the UI thread renames, moves
// and deletes the camera's records while a picture is drawn.
#include <d2d1.h>
#include <dwrite.h>

class ROIRecord;

class IROIExportDrawer {
public:
    virtual ~IROIExportDrawer() = default;
    // _roi_obejct_interface_::Draw in export mode (export flag 1) for the object of ROI index `index` (the one
    // held in the record): its outline and label mapped by the two scale factors into image.
    virtual void DrawExport(int index, ROIRecord& record, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                            IDWriteTextFormat* labelFormat, float scaleX, float scaleY, const D2D1_RECT_F& image,
                            IDWriteFactory* textFactory, int alarmEffect) = 0;
    // The manager's own label format ("Arial", 14), used when the writer cannot make one.
    virtual IDWriteTextFormat* DefaultLabelFormat() { return nullptr; }
};
