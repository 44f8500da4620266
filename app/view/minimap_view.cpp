#include "minimap_view.h"

#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"
#include "app/view/minimap_model.h"

MinimapView::MinimapView() { contentHandler = this; }

void MinimapView::Init(ThermalCamera* cam, IZoomView* zoom, CWnd* main) {
    CreateRenderTargets(this);
    if (offscreenTarget) offscreenTarget->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
    camera = cam;
    zoomView = zoom;
    mainWindow = main;
    contentHandler = this;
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
    t->Clear(D2D1::ColorF(0.0941f, 0.0863f, 0.1451f, 1.0f));
    t->SetTransform(D2D1::Matrix3x2F::Identity());
    const FramePin frame = camera ? camera->Frame().Pin() : FramePin();
    if (!frame) return;
    const void* data = imageData.load();
    // The display image the stream thread handed over belongs to the held slot's frame or an earlier one.
    if (camera->Frame().IsSlotDisplay(data)) data = frame->display.get();
    if (!image && data && imageWidth > 0 && imageHeight > 0 && offscreenTarget.get() == t)
        SetImageSize(imageWidth, imageHeight, imageChannels);
    if (image) {
        if (data && imageChannels == 4) image->CopyFromMemory(nullptr, data, UINT32(imageWidth) * 4);
        t->DrawBitmap(image.get(), ToD2DRect(client), 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    }
    if (zoomView && zoomView->IsZoomed()) {
        const RectF outline = MinimapOutline(zoomView->GetZoomRect(), scaleX, scaleY);
        b->SetColor(D2D1::ColorF(1.0f, 0.0f, 0.0f, 1.0f));
        b->SetOpacity(1.0f);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        t->DrawRectangle(ToD2DRect(outline), b, 1.0f);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    }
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
