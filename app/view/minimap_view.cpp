#include "minimap_view.h"

#include "app/camera/published_frame.h"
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
    ID2D1RenderTarget* t = offscreenTarget.get();
    if (!t) return;
    if (!brush) t->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
    CRect client;
    GetClientRect(&client);
    t->BeginDraw();
    if (brush) DrawContent(t, brush.get(), ToRectF(client));
    t->EndDraw();
}

void MinimapView::DrawContent(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& client) {
    const D2D1_COLOR_F background = D2D1::ColorF(0.0941f, 0.0863f, 0.1451f, 1.0f);
    t->SetTransform(D2D1::Matrix3x2F::Identity());
    const FramePin frame = camera ? camera->Frame().Pin() : FramePin();
    if (!frame) {
        t->Clear(background);
        return;
    }
    // The serial first: a frame handed over between the two reads is then made again at the next paint.
    const uint32_t serial = frameSerial_.load();
    const void* data = imageData.load();
    // The display image the stream thread handed over belongs to the held slot's frame or an earlier one.
    if (camera->Frame().IsSlotDisplay(data)) data = frame->display.get();
    const int width = int(client.right - client.left + 0.5f), height = int(client.bottom - client.top + 0.5f);
    // The thumbnail covers the pane opaquely; the background shows only without one.
    if (ID2D1Bitmap* thumbnail = imageChannels == 4 ? Thumbnail(t, data, serial, width, height) : nullptr)
        t->DrawBitmap(thumbnail, ToD2DRect(client), 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    else
        t->Clear(background);
    if (zoomView && zoomView->IsZoomed()) {
        const RectF outline = MinimapOutline(zoomView->GetZoomRect(), scaleX, scaleY);
        b->SetColor(D2D1::ColorF(1.0f, 0.0f, 0.0f, 1.0f));
        b->SetOpacity(1.0f);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        t->DrawRectangle(ToD2DRect(outline), b, 1.0f);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    }
}

void MinimapView::SetImageSize(int width, int height, int channels) {
    imageWidth = width;
    imageHeight = height;
    imageChannels = channels;
    image.reset();
    thumbnailFrame_ = nullptr;
    UpdateScale();
}

void MinimapView::OnDeviceLost() {
    D2DUIImageView::OnDeviceLost();
    thumbnailBitmap_.reset();
    thumbnailTarget_.reset();
}

ID2D1Bitmap* MinimapView::Thumbnail(ID2D1RenderTarget* t, const void* frame, uint32_t serial, int width,
                                    int height) {
    if (width <= 0 || height <= 0 || imageWidth <= 0 || imageHeight <= 0) return nullptr;
    if (!frame) return nullptr;
    if (frame != thumbnailFrame_ || serial != thumbnailSerial_ || width != thumbnailWidth_ ||
        height != thumbnailHeight_) {
        thumbnailPixels_.resize(size_t(width) * size_t(height));
        DownscaleBilinear(static_cast<const uint32_t*>(frame), imageWidth, imageHeight, thumbnailPixels_.data(),
                          width, height);
        thumbnailFrame_ = frame;
        thumbnailSerial_ = serial;
        thumbnailWidth_ = width;
        thumbnailHeight_ = height;
        thumbnailUploaded_ = false;
    }
    const bool sized = thumbnailBitmap_ && thumbnailBitmap_->GetPixelSize().width == UINT32(width) &&
                       thumbnailBitmap_->GetPixelSize().height == UINT32(height);
    if (!sized || thumbnailTarget_.get() != t) {
        thumbnailBitmap_.reset();
        const auto props =
            D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.0f, 96.0f);
        if (FAILED(t->CreateBitmap(D2D1::SizeU(UINT32(width), UINT32(height)), nullptr, 0, props,
                                   thumbnailBitmap_.receive())))
            return nullptr;
        t->AddRef();
        thumbnailTarget_.reset(t);
        thumbnailUploaded_ = false;
    }
    if (!thumbnailUploaded_) {
        thumbnailBitmap_->CopyFromMemory(nullptr, thumbnailPixels_.data(), UINT32(width) * 4);
        thumbnailUploaded_ = true;
    }
    return thumbnailBitmap_.get();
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
