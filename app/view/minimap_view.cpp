#include "minimap_view.h"

#include "app/camera/published_frame.h"
#include "app/figures/cpu_shapes.h"
#include "app/camera/thermal_camera.h"
#include "app/view/minimap_model.h"
#include "app/view/minimap_thumbnail.h"

MinimapView::MinimapView() { contentHandler = this; }

void MinimapView::Init(ThermalCamera* cam, IZoomView* zoom, CWnd* main) {
    CreateRenderTargets(this);
    if (offscreenTarget) offscreenTarget->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
    camera = cam;
    zoomView = zoom;
    mainWindow = main;
    contentHandler = this;
    // By window handle, not by object: the image view may outlive this pane.
    if (zoomView && m_hWnd)
        zoomView->SetZoomFollower([window = m_hWnd] {
            if (::IsWindow(window)) ::InvalidateRect(window, nullptr, FALSE);
        });
}

bool MinimapView::HasFrame() const { return camera && camera->SourceOpen() && camera->Frame().Ready(); }

void MinimapView::OnDraw() {
    CRect client;
    GetClientRect(&client);
    if (ComposePicture(client.Width(), client.Height())) {
        PresentComposed(reinterpret_cast<const uint8_t*>(picture_.data()), client.Width(), client.Height(),
                        size_t(client.Width()) * 4);
        return;
    }
    ID2D1RenderTarget* t = offscreenTarget.get();
    if (!t) return;
    t->BeginDraw();
    t->SetTransform(D2D1::Matrix3x2F::Identity());
    t->Clear(D2D1::ColorF(0.0941f, 0.0863f, 0.1451f, 1.0f));
    t->EndDraw();
}

bool MinimapView::ComposePicture(int width, int height) {
    const FramePin frame = camera ? camera->Frame().Pin() : FramePin();
    if (!frame || width <= 0 || height <= 0) return false;
    // The serial first: a frame handed over between the two reads is then made again at the next paint.
    const uint32_t serial = frameSerial_.load();
    const void* data = imageData.load();
    // The display image the stream thread handed over belongs to the held slot's frame or an earlier one.
    if (camera->Frame().IsSlotDisplay(data)) data = frame->display.get();
    if (imageChannels == 4 && Thumbnail(data, serial, width, height))
        picture_ = thumbnailPixels_;
    else
        picture_.assign(size_t(width) * size_t(height), kMinimapBackground);
    if (zoomView && zoomView->IsZoomed()) {
        const PixelRows rows{reinterpret_cast<uint8_t*>(picture_.data()), width, height, size_t(width) * 4};
        StrokeRect(rows, ToD2DRect(MinimapOutline(zoomView->GetZoomRect(), scaleX, scaleY)), 1.0f, CLR(255, 0, 0));
    }
    return true;
}

void MinimapView::SetImageSize(int width, int height, int channels) {
    imageWidth = width;
    imageHeight = height;
    imageChannels = channels;
    image.reset();
    thumbnailFrame_ = nullptr;
    UpdateScale();
}

bool MinimapView::Thumbnail(const void* frame, uint32_t serial, int width, int height) {
    if (width <= 0 || height <= 0 || imageWidth <= 0 || imageHeight <= 0 || !frame) return false;
    if (frame != thumbnailFrame_ || serial != thumbnailSerial_ || width != thumbnailWidth_ ||
        height != thumbnailHeight_) {
        thumbnailPixels_.resize(size_t(width) * size_t(height));
        DownscaleBilinear(static_cast<const uint32_t*>(frame), imageWidth, imageHeight, thumbnailPixels_.data(),
                          width, height);
        thumbnailFrame_ = frame;
        thumbnailSerial_ = serial;
        thumbnailWidth_ = width;
        thumbnailHeight_ = height;
    }
    return true;
}

void MinimapView::OnLButtonDown(UINT, CPoint point) {
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) SetFocus();
    if (zoomView) {
        const RectF zoom = zoomView->GetZoomRect();
        const PointF p{float(point.x), float(point.y)};
        if (MinimapPressHits(zoom, scaleX, scaleY, p)) {
            dragging = 1;
            grabOffset = {p.x - zoom.left * (scaleX != 0.0f ? scaleX : 1.0f),
                          p.y - zoom.top * (scaleY != 0.0f ? scaleY : 1.0f)};
            SetCapture();
        }
    }
    Invalidate(FALSE);
    Default();
}

void MinimapView::OnMouseMove(UINT flags, CPoint point) {
    if (!HasFrame()) return;
    if (dragging && zoomView && camera) {
        const RectF moved = MinimapDrag(zoomView->GetZoomRect(), scaleX, scaleY, {float(point.x), float(point.y)},
                                        grabOffset, int(camera->Width()), int(camera->Height()));
        zoomView->SetZoomRect(moved);
        if (onZoomRectMoved) onZoomRectMoved();
        Invalidate(FALSE);
    }
    StartMouseTracking(tracking, m_hWnd);
    Default();
}

void MinimapView::OnLButtonUp(UINT, CPoint) {
    if (dragging) {
        dragging = 0;
        grabOffset = {};
        if (::GetCapture() == m_hWnd) ReleaseCapture();
    }
    Invalidate(FALSE);
    Default();
}

void MinimapView::OnCaptureChanged(CWnd* window) {
    dragging = 0;
    grabOffset = {};
    D2DUIImageView::OnCaptureChanged(window);
}
