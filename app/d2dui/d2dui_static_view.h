#pragma once
// A child window drawn with Direct2D that hosts drawn controls in its own
// grid and routes the real mouse messages to them, with tooltip requests
// placed above or below the hovered control.
#include "app/d2dui/d2dui_control_list.h"
#include "app/d2dui/d2dui_core.h"
#include "app/d2dui/d2dui_grid.h"
#include "app/d2dui/d2dui_kept_gradient.h"
#include "mfc/controls.h"

#include <atomic>

// Where a static view asks for a control's tooltip: 5 right of its top-left
// corner and 10 above (placement 0), or of its bottom-left corner and 10 below (placement 2).
POINT StaticTooltipAnchor(const RectF& controlRect, int tooltipBelow, int* placement);
// Whether moving over no control withdraws the shown tooltip: always with
// tooltips below, else only the colour bar's numbers 28 to 31.
bool StaticTooltipCancelsOnEmpty(int tooltipBelow, int shownNumber);

class D2DUIStaticView : public CStatic, public D2DUICore, public D2DUIGrid {
public:
    D2DUIStaticView(ID2DUIEventHandler* owner, CWnd* mainWindow);
    ~D2DUIStaticView() override;

    // The list takes ownership; a null control is ignored.
    void AddControl(ID2DUIControlBase* control);
    ID2DUIControlBase* FindControl(int id) const { return controls_.Find(id); }
    std::vector<D2DUIControlList::Entry> Controls() const { return controls_.Snapshot(); }
    BOOL PreTranslateMessage(MSG* msg) override;

    CLR backgroundColor;
    int gradientVisible = 0;
    CLR gradientStartColor;
    CLR gradientEndColor;
    int gradientDirection = 0;
    int rounded = 0;
    D2DUIPoint cornerRadius{10, 10};
    ComPtr<ID2D1SolidColorBrush> brush;
    int tracking = 0;
    ID2DUIStaticViewHandler* contentHandler = nullptr;
    int pressedControlId = -1;
    ID2DUIEventHandler* owner;
    int shownTooltipId = -1;
    int tooltipBelow = 0;

    void OnPaint() override;
    // A paint's drawing on the off-screen target: the background, the grid and the handler's content, between
    // BeginDraw and EndDraw; EndDraw's result.
    HRESULT DrawFrame(ID2D1RenderTarget* t);
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The second press of a quick pair arrives as a double-click (the window class asks for them, for the lists);
    // to the controls here it is one more press.
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnCaptureChanged(CWnd* window) override;

protected:
    void OnDeviceLost() override {
        brush.reset();
        backgroundGradient_.Reset();
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void CancelShownTooltip();

    D2DUIControlList controls_;
    KeptLinearGradient backgroundGradient_;
};

class D2DUIImageView : public CStatic, public D2DUICore {
public:
    D2DUIImageView() = default;
    ~D2DUIImageView() override;

    // Made on the off-screen target (nothing without one); scales follow.
    virtual void SetImageSize(int width, int height, int channels);
    void ClearImage();
    void UpdateScale();
    // Before the first image size the scales are 0: the conversions then return their input.
    RectF ImageToClientRect(const RectF& r) const;
    RectF ClientToImageRect(const RectF& r) const;
    D2D1_POINT_2F ImageToClientPoint(D2D1_POINT_2F p) const;
    BOOL PreTranslateMessage(MSG* msg) override;

    ComPtr<ID2D1SolidColorBrush> brush;
    ComPtr<ID2D1Bitmap> image;
    int imageWidth = 0;
    int imageHeight = 0;
    int imageChannels = 0;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    // 32-bit BGRA pixels the subclass publishes, from the camera's stream thread; null means no image. Read once
    // per paint.
    std::atomic<const void*> imageData{nullptr};
    int tracking = 0;
    ID2DUIImageViewHandler* contentHandler = nullptr;

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;

protected:
    void OnDeviceLost() override;
};
