#pragma once
// The small pane that always shows the whole image, outlines the part the image view shows while zoomed, and
// lets the operator drag that outline to pan the image view. The outline and drag rules live in
// minimap_model.h.
#include "app/camera/camera_links.h"
#include "app/d2dui/d2dui_static_view.h"
#include "app/figures/pane_picture.h"
#include "app/figures/pixel_layer.h"
#include "app/view/view_geometry.h"

#include <cstdint>
#include <functional>
#include <vector>

class ThermalCamera;
struct FrameSlot;

// The pane's colour where no picture shows (red 24, green 22, blue 37), as a pixel of its picture.
constexpr uint32_t kMinimapBackground = 0xFF181625u;

class MinimapView : public D2DUIImageView, public ID2DUIImageViewHandler, public ICameraImageView {
public:
    MinimapView();

    // zoomView: the image view whose zoom rectangle is shown and moved; main: the main window.
    void Init(ThermalCamera* camera, IZoomView* zoomView, CWnd* mainWindow);
    // Called after each drag step, once the image view's rectangle moved: the image view re-lays out its ROIs
    // and repaints (a paused recording brings no frame that would do it).
    std::function<void()> onZoomRectMoved;

    // Sizes and scales only: the pane draws a thumbnail of its own size, never the full frame.
    void SetImageSize(int width, int height, int channels) override;
    HWND GetViewWindow() const override { return m_hWnd; }

    // The pane's picture while the source shows a frame, composed on the CPU at width x height: the thumbnail of the
    // frame it pins (or the background before the image's size is known), with the zoomed part outlined. False
    // without a frame: the pane then shows its background alone.
    bool ComposePicture(int width, int height);
    // The picture of the last composition: blue, green, red, alpha rows of width x 4 bytes.
    const std::vector<uint8_t>& Picture() const { return picture_.Pixels(); }
    void OnDraw() override;

    bool HasFrame() const;

    CWnd* mainWindow = nullptr;
    ThermalCamera* camera = nullptr;
    IZoomView* zoomView = nullptr;
    int dragging = 0;
    PointF grabOffset;

    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* window) override;

private:
    // The thumbnail of frame laid on picture, made again only for another frame or size; false when the image's
    // size is not known.
    bool Thumbnail(const FrameSlot& frame, const PixelRows& picture);

    PixelLayer thumbnail_;
    PanePicture picture_;
};
