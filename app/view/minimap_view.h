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

    // The whole pane on any target (the window's off-screen one, or a test's).
    void DrawContent(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const RectF& client);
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

protected:
    void OnDeviceLost() override;

private:
    // The thumbnail of the newest frame at width x height, uploaded to a bitmap on t; made again only for a new
    // frame, another size or another target. Null without a frame.
    ID2D1Bitmap* Thumbnail(ID2D1RenderTarget* t, const void* frame, uint32_t serial, int width, int height);

    std::atomic<uint32_t> frameSerial_{0};
    // What the CPU thumbnail was made from: the frame's serial and buffer, at the pane size of the moment.
    uint32_t thumbnailSerial_ = 0;
    const void* thumbnailFrame_ = nullptr;
    int thumbnailWidth_ = 0;
    int thumbnailHeight_ = 0;
    std::vector<uint32_t> thumbnailPixels_;
    // Its bitmap, on the target kept alive beside it, so that a new target is never taken for the old one.
    ComPtr<ID2D1Bitmap> thumbnailBitmap_;
    ComPtr<ID2D1RenderTarget> thumbnailTarget_;
    bool thumbnailUploaded_ = false;
};
