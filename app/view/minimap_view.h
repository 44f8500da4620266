#pragma once
// The small pane that always shows the whole image, outlines the part the image view shows while zoomed, and
// lets the operator drag that outline to pan the image view. The outline and drag rules live in
// minimap_model.h.
#include "app/camera/camera_links.h"
#include "app/d2dui/d2dui_static_view.h"
#include "app/view/view_geometry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class ThermalCamera;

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

    // On the camera's stream thread: the same hand-off as the image view's. Every call is a new frame, even in a
    // buffer handed over before.
    void SetImageData(const uint8_t* data) override {
        imageData.store(data);
        frameSerial_.fetch_add(1);
    }
    // Sizes and scales only: the pane draws a thumbnail of its own size, never the full frame.
    void SetImageSize(int width, int height, int channels) override;
    HWND GetViewWindow() const override { return m_hWnd; }

    // The pane's picture while a frame is published, composed on the CPU at width x height: the thumbnail (or the
    // background before the first image), with the zoomed part outlined. False without a frame: the pane then
    // shows its background alone.
    bool ComposePicture(int width, int height);
    // The picture of the last composition: blue, green, red, alpha rows of width x 4 bytes.
    const std::vector<uint32_t>& Picture() const { return picture_; }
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
    // The thumbnail of the newest frame at width x height, made again only for a new frame or another size;
    // false without a frame.
    bool Thumbnail(const void* frame, uint32_t serial, int width, int height);

    std::atomic<uint32_t> frameSerial_{0};
    // What the CPU thumbnail was made from: the frame's serial and buffer, at the pane size of the moment.
    uint32_t thumbnailSerial_ = 0;
    const void* thumbnailFrame_ = nullptr;
    int thumbnailWidth_ = 0;
    int thumbnailHeight_ = 0;
    std::vector<uint32_t> thumbnailPixels_;
    std::vector<uint32_t> picture_;
};
