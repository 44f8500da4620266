#pragma once
// ScreenView: the large pane that shows the live thermal image. It zooms in fixed steps around the cursor,
// pans with the middle button, maps client points to image pixels for itself, the ROI objects and the
// minimap, routes the mouse and Delete to the ROI manager, and paints the image with the ROIs and the overlays
// on top. While no source is open it shows the fading logo.
#include "app/camera/camera_links.h"
#include "app/d2dui/d2dui_effect.h"
#include "app/d2dui/d2dui_static_view.h"
#include "app/figures/pane_picture.h"
#include "app/figures/pixel_layer.h"
#include "app/view/roi/roi_object.h"
#include "app/view/screen_overlays.h"
#include "app/view/view_geometry.h"

#include <cstdint>
#include <vector>

class ThermalCamera;
class ROIMan;

constexpr int kLogoEffectId = 100;

class ScreenView : public D2DUIImageView,
                   public ID2DUIImageViewHandler,
                   public IROIView,
                   public IZoomView,
                   public ICameraImageView {
public:
    ScreenView();
    ~ScreenView() override;

    // Once, by the main window after the window exists (or after SubclassDlgItem).
    void Init(ThermalCamera* camera, ROIMan* roiMan, CWnd* mainWindow);
    void Reset();
    void SetImageSize(int width, int height, int channels) override;
    void RecalcScales();
    void SetDrawingMode(int mode);
    int GetDrawingMode() const { return overlays_.GetDrawingMode(); }

    // IROIView: the one place where client points and image pixels are converted.
    PointF ScreenToImage(PointF client, const RectF* override, bool clamp) const override;
    PointF ImageToScreen(PointF image) const override;
    RectF ImageRectToScreen(const RectF& image) const override;
    RectF GetZoomRect() const override { return geometry_.zoomRect; }
    float ZoomScaleX() const override { return geometry_.zoomScaleX; }
    float ZoomScaleY() const override { return geometry_.zoomScaleY; }
    RectF ClientRectF() const override;
    HWND ViewWindow() const override { return m_hWnd; }

    // IZoomView (the minimap).
    int IsZoomed() const override { return geometry_.zoomed; }
    void SetZoomRect(const RectF& rect) override;
    void SetZoomFollower(std::function<void()> follower) override { zoomFollower_ = std::move(follower); }

    // ICameraImageView (the stream thread).
    HWND GetViewWindow() const override { return m_hWnd; }

    const ViewGeometry& Geometry() const { return geometry_; }
    ScreenOverlays& Overlays() { return overlays_; }
    CEffectEx& Effects() { return effects_; }
    // The figures' layer, for tests and benchmarks.
    const PixelLayer& Figures() const { return figures_; }
    // The picture of the last paint with a frame (blue, green, red, alpha rows of the client's size), composed on
    // the CPU and handed to the window as it is; also for tests and benchmarks.
    const std::vector<uint8_t>& Picture() const { return picture_.Pixels(); }
    int PictureWidth() const { return picture_.Width(); }
    int PictureHeight() const { return picture_.Height(); }
    // Composes the picture of the frame (its display image, or null for black) without presenting it.
    void ComposePicture(const FrameSlot* frame, const uint8_t* display);
    bool HasLogo() const { return static_cast<bool>(logo_); }
    // The logo file's path; "logo.png" beside the program unless a test sets another before Init.
    CString logoPath;

    // The tick of the last paint, and whether a paint has been asked for since.
    DWORD LastPaintTick() const { return lastPaint_; }
    bool PaintPending() const { return m_hWnd && ::GetUpdateRect(m_hWnd, nullptr, FALSE); }

    // ID2DUIImageViewHandler.
    void OnDraw() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnCaptureChanged(CWnd* window) override;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnDeviceLost() override;

private:
    // A source is open and a frame has been published.
    bool HasFrame() const;
    void OnMButtonDown(POINT point);
    void OnMButtonUp();
    void EndPanning();
    void PaintIdle(ID2D1RenderTarget* t);
    // Counts a paint that put a frame on the window, once per frame.
    void CountPresent(const FrameSlot* frame);
    void LoadLogo();

    ThermalCamera* camera_ = nullptr;
    ROIMan* roiMan_ = nullptr;
    CWnd* mainWindow_ = nullptr;
    ViewGeometry geometry_;
    ScreenOverlays overlays_;
    CEffectEx effects_;
    ComPtr<ID2D1Bitmap> logo_;
    std::function<void()> zoomFollower_;
    PixelLayer figures_;
    // The drawing mode's banner, kept apart from the figures: it lies over the labels laid on them.
    PixelLayer modeBanner_;
    // How far down the banner's layer reaches, for the mode and pane size it was measured at.
    struct BannerFoot {
        int mode = -1, width = 0, height = 0;
        float foot = 0.0f;
    } bannerFoot_;
    PanePicture picture_;
    // A left press reached this view while a drawing or placement was on: only then does the release end it.
    int createPressed_ = 0;
    DWORD lastPaint_ = 0;
    // The frames this view put on the window, the last one's slot and write, and when the count was last traced.
    uint64_t presentedFrames_ = 0;
    const FrameSlot* presentedSlot_ = nullptr;
    uint32_t presentedWrite_ = 0;
    DWORD presentsTick_ = 0;
};
