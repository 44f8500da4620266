/*
 * Shows the whole frame in a small pane and pans the image view by dragging the outline. Each
 * paint pins the current frame, lays a cached thumbnail into the pane's picture, strokes the
 * zoomed part over it and presents the result; without a frame the pane is just cleared. A press
 * on the outline starts a drag, each move writes a new rectangle into the image view, and
 * releasing the button or losing the capture ends it. Init and SetImageSize must both have run
 * before a thumbnail can appear.
 */
#include "minimap_view.h"

#include "app/camera/published_frame.h"
#include "app/figures/cpu_shapes.h"
#include "app/camera/thermal_camera.h"
#include "app/view/minimap_model.h"
#include "app/view/minimap_thumbnail.h"

#include <algorithm>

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
        PresentComposed(picture_.Pixels().data(), picture_.Width(), picture_.Height(), size_t(picture_.Width()) * 4);
        return;
    }
    ID2D1RenderTarget* t = offscreenTarget.get();
    if (!t) return;
    t->BeginDraw();
    t->SetTransform(D2D1::Matrix3x2F::Identity());
    // These are 24, 22 and 37 out of 255, the colour of kMinimapBackground, so both paint paths
    // leave the same background.
    t->Clear(D2D1::ColorF(0.0941f, 0.0863f, 0.1451f, 1.0f));
    t->EndDraw();
}

bool MinimapView::ComposePicture(int width, int height) {
    // The frame stays as it is for the whole paint; a closed source shows none, whatever was published last.
    const FramePin frame = camera && camera->SourceOpen() ? camera->Frame().Pin() : FramePin();
    if (!frame) return false;
    const PixelRows picture = picture_.Rows(width, height);
    if (!picture.data) return false;
    if (!Thumbnail(*frame, picture)) {
        for (int y = 0; y < height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(picture.data + size_t(y) * picture.stride);
            std::fill(row, row + width, kMinimapBackground);
        }
    }
    // The outline goes onto the picture and not into the thumbnail layer, so moving it leaves the
    // scaled pixels reusable.
    if (zoomView && zoomView->IsZoomed())
        StrokeRect(picture, ToD2DRect(MinimapOutline(zoomView->GetZoomRect(), scaleX, scaleY)), 1.0f, CLR(255, 0, 0));
    return true;
}

void MinimapView::SetImageSize(int width, int height, int channels) {
    imageWidth = width;
    imageHeight = height;
    imageChannels = channels;
    image.reset();
    // The key built in Thumbnail holds no channel count, so a change of channels alone has to drop
    // the layer here.
    thumbnail_.Invalidate();
    UpdateScale();
}

bool MinimapView::Thumbnail(const FrameSlot& frame, const PixelRows& picture) {
    // DownscaleBilinear reads each pixel as one 32-bit value, so only four channels will do; on
    // false ComposePicture fills in the background.
    if (imageChannels != 4 || imageWidth <= 0 || imageHeight <= 0) return false;
    // A pinned slot is not written: its sequence tells one filling of it from the next.
    LayerKey key;
    key.Add(&frame).Add(frame.sequence.load()).Add(imageWidth).Add(imageHeight);
    const D2D1_RECT_F area = D2D1::RectF(0.0f, 0.0f, float(picture.width), float(picture.height));
    const bool kept = thumbnail_.Paint(area, key, true, [&](const PixelRows& layer) {
        DownscaleBilinear(reinterpret_cast<const uint32_t*>(frame.display.get()), imageWidth, imageHeight,
                          reinterpret_cast<uint32_t*>(layer.data), layer.width, layer.height);
    });
    if (kept) thumbnail_.PutOnto(picture);
    return kept;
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
            // The distance from the outline's corner to the press, in minimap pixels. MinimapDrag
            // subtracts it from later points, so the outline does not jump to the pointer. With
            // zoom.left 100, a scale of 0.25 and a press at x 40 it is 15.
            grabOffset = {p.x - zoom.left * (scaleX != 0.0f ? scaleX : 1.0f),
                          p.y - zoom.top * (scaleY != 0.0f ? scaleY : 1.0f)};
            // With the capture, moves and the release still arrive when the pointer leaves the
            // pane.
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
        // The drag state is cleared first because ReleaseCapture itself sends the message that
        // runs OnCaptureChanged.
        dragging = 0;
        grabOffset = {};
        if (::GetCapture() == m_hWnd) ReleaseCapture();
    }
    Invalidate(FALSE);
    Default();
}

// The capture can go to another window without a button release; ending the drag here keeps later
// moves from panning.
void MinimapView::OnCaptureChanged(CWnd* window) {
    dragging = 0;
    grabOffset = {};
    D2DUIImageView::OnCaptureChanged(window);
}
