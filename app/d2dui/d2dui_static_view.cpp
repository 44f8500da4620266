/*
 * Draws two kinds of child window through PaintFrame. The first paints a background, a grid and a
 * handler's content, and offers mouse messages to a snapshot of its controls, whose answers decide
 * hover, press and click. A press takes the mouse capture, the release gives it back, and the
 * tooltip number last asked for is kept so that repeated moves do not ask again. The second
 * stretches a bitmap, filled from a published pixel pointer, over its client area. Both drop their
 * device resources in OnDeviceLost, and a later paint makes them again.
 */
#include "app/d2dui/d2dui_static_view.h"

#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_tooltip.h"

namespace {
constexpr UINT kEffectNotify = WM_USER + 5;
}

// Works in the rectangle's own coordinates, with fractions cut off before the offset. For left
// 100, top 40 and bottom 60 the result is (105, 70) with placement 2 below, or (105, 30) with
// placement 0 above.
POINT StaticTooltipAnchor(const RectF& r, int tooltipBelow, int* placement) {
    *placement = tooltipBelow ? 2 : 0;
    if (tooltipBelow) return {static_cast<LONG>(r.left) + 5, static_cast<LONG>(r.bottom) + 10};
    return {static_cast<LONG>(r.left) + 5, static_cast<LONG>(r.top) - 10};
}

bool StaticTooltipCancelsOnEmpty(int tooltipBelow, int shownNumber) {
    return tooltipBelow || (shownNumber >= 28 && shownNumber <= 31);
}

D2DUIStaticView::D2DUIStaticView(ID2DUIEventHandler* eventOwner, CWnd* mainWindow) : owner(eventOwner) {
    ownerWindow = mainWindow;
}

D2DUIStaticView::~D2DUIStaticView() {
    // Destroyed here, while the members that the window's message handlers use still exist.
    if (m_hWnd) DestroyWindow();
}

void D2DUIStaticView::AddControl(ID2DUIControlBase* control) {
    if (control) controls_.Add(control);
}

// Enter and Escape stop here, so a parent dialog does not take them as OK or Cancel.
BOOL D2DUIStaticView::PreTranslateMessage(MSG* msg) {
    return IsEnterOrEscape(msg) ? TRUE : CStatic::PreTranslateMessage(msg);
}

void D2DUIStaticView::OnPaint() {
    // Constructing the paint DC validates the update region; without it Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(m_hWnd);
    PaintFrame([this](ID2D1RenderTarget* t) { return DrawFrame(t); });
}

HRESULT D2DUIStaticView::DrawFrame(ID2D1RenderTarget* t) {
    BeginOffscreen(t, brush, backgroundColor);
    CRect client;
    GetClientRect(&client);
    RectF area = ToRectF(client);
    if (gradientVisible) {
        // The kept gradient is asked for with the current colours and line; if none can be had,
        // the plain background stays.
        if (ID2D1LinearGradientBrush* gradient = backgroundGradient_.Get(
                t, {gradientStartColor, gradientEndColor}, GradientLine(area, gradientDirection))) {
            if (rounded)
                t->FillRoundedRectangle(D2D1::RoundedRect(ToD2DRect(area), static_cast<float>(cornerRadius.x),
                                                          static_cast<float>(cornerRadius.y)),
                                        gradient);
            else
                t->FillRectangle(ToD2DRect(area), gradient);
        }
    }
    if (brush) D2DUIGrid::Draw(t, brush.get());
    if (contentHandler) contentHandler->OnDraw();
    return t->EndDraw();
}

void D2DUIStaticView::OnSize(UINT, int cx, int cy) {
    // The targets take the new size before the grid is laid out again and the repaint is
    // requested.
    ResizeTargets(cx, cy);
    Recalc();
    Invalidate(FALSE);
    Default();
}

void D2DUIStaticView::OnMouseMove(UINT flags, CPoint point) {
    StartMouseTracking(tracking, m_hWnd);
    D2DUIPoint p{point.x, point.y};
    D2DUIControlBase* hoveredControl = nullptr;
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        // The move is passed on before hoveredControl is tested, so enabled controls behind the
        // first hit still get it and can drop their hover look. The first one to accept decides
        // the tooltip.
        if (!c || !c->enabled || !c->OnMouseMove(flags, p) || hoveredControl) continue;
        hoveredControl = c;
    }
    if (hoveredControl) {
        if (hoveredControl->tooltipId == -1) {
            // A control without a tooltip withdraws the one shown for the previous control.
            CancelShownTooltip();
        } else if (hoveredControl->tooltipId != shownTooltipId) {
            int placement = 0;
            POINT anchor = StaticTooltipAnchor(hoveredControl->rect, tooltipBelow, &placement);
            // Control rectangles are in client coordinates, while the tooltip is placed on the
            // screen.
            ClientToScreen(&anchor);
            D2DUITooltip::GetInstance().Request(anchor, hoveredControl->tooltipId, placement, nullptr);
            // Records what was asked for, not what is visible: Request ignores a number that a
            // click dismissed.
            shownTooltipId = hoveredControl->tooltipId;
        }
        Invalidate(FALSE);
        return;
    }
    // With tooltips above, a number outside 28 to 31 stays up over empty space until another
    // control or a leave withdraws it.
    if (StaticTooltipCancelsOnEmpty(tooltipBelow, shownTooltipId)) CancelShownTooltip();
    Invalidate(FALSE);
}

// Cancel acts only while this number is still pending, so a tooltip requested since by another
// host survives. Forgetting the number lets the same control ask again.
void D2DUIStaticView::CancelShownTooltip() {
    if (shownTooltipId == -1) return;
    D2DUITooltip::GetInstance().Cancel(shownTooltipId);
    shownTooltipId = -1;
}

void D2DUIStaticView::OnLButtonDown(UINT, CPoint point) {
    pressedControlId = -1;
    D2DUIPoint p{point.x, point.y};
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        // The loop goes on after a control accepts, so overlapping controls can each take the
        // press.
        if (!c || !c->OnLButtonDown(p)) continue;
        pressedControlId = c->id;
        // With the capture, the release arrives here even when the pointer has left the window.
        SetCapture();
        if (c->tooltipId != -1 && c->tooltipId == shownTooltipId) {
            // Dismiss, unlike Cancel, also blocks the number: the next move over this control asks
            // again, and Request refuses until another number has been taken.
            D2DUITooltip::GetInstance().Dismiss(c->tooltipId);
            shownTooltipId = -1;
        }
    }
    Invalidate(FALSE);
    Default();
}

// Clicks are delivered before the capture is released, because releasing it runs OnCaptureChanged,
// which tells the controls that their press is lost.
void D2DUIStaticView::OnLButtonUp(UINT, CPoint point) {
    D2DUIPoint p{point.x, point.y};
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        // A control must both report the end of its press and still lie under the pointer, so
        // dragging off before the release makes no click.
        if (c && c->OnLButtonUp(p) && c->HitTest(p)) c->OnClick(owner, p);
    }
    // Released whenever held, even when a leave already cleared the press.
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    pressedControlId = -1;
    Invalidate(FALSE);
    Default();
}

void D2DUIStaticView::OnCaptureChanged(CWnd* window) {
    pressedControlId = -1;
    // Taking the capture again for a press this window already holds is no loss.
    if (!window || window->GetSafeHwnd() != m_hWnd) controls_.CaptureLost();
    Default();
}

BOOL D2DUIStaticView::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // Wheel messages carry screen coordinates, unlike the other mouse messages handled here.
    ScreenToClient(&point);
    D2DUIPoint p{point.x, point.y};
    for (auto& entry : controls_.Snapshot())
        if (entry && entry->OnMouseWheel(flags, delta, p)) Invalidate(FALSE);
    return static_cast<BOOL>(Default());
}

void D2DUIStaticView::OnMouseLeave() {
    // Leave tracking ends with the message it delivers; clearing the flag lets the next move start
    // it again.
    tracking = 0;
    // Wine sends the leave while a press holds the capture; the press ends at the release.
    if (::GetCapture() != m_hWnd) {
        for (auto& entry : controls_.Snapshot())
            if (entry) entry->OnMouseLeave();
        pressedControlId = -1;
    }
    Invalidate(FALSE);
    CancelShownTooltip();
    Default();
}

// The message's parameters are ignored; it just asks for a repaint. Returning false leaves other
// messages to further handling.
bool D2DUIStaticView::OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message != kEffectNotify) return false;
    Invalidate(FALSE);
    result = 0;
    return true;
}

D2DUIImageView::~D2DUIImageView() {
    if (m_hWnd) DestroyWindow();
}

BOOL D2DUIImageView::PreTranslateMessage(MSG* msg) {
    return IsEnterOrEscape(msg) ? TRUE : CStatic::PreTranslateMessage(msg);
}

// The size is stored even when no bitmap can be made yet, so OnPaint can call this again once
// pixels are there.
void D2DUIImageView::SetImageSize(int width, int height, int channels) {
    imageWidth = width;
    imageHeight = height;
    imageChannels = channels;
    image.reset();
    if (offscreenTarget && width > 0 && height > 0) {
        auto props =
            D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.0f, 96.0f);
        // Created without pixels; OnPaint copies them in before drawing.
        offscreenTarget->CreateBitmap(D2D1::SizeU(width, height), nullptr, 0, props, image.receive());
    }
    UpdateScale();
}

void D2DUIImageView::ClearImage() {
    image.reset();
    // With the pointer null the next paint does not make the bitmap again. The pixel buffer itself
    // is not freed here.
    imageData = nullptr;
    if (m_hWnd) Invalidate(FALSE);
}

void D2DUIImageView::UpdateScale() {
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    // A zero image size keeps the former scale instead of dividing by zero. A 1920 wide image in a
    // 960 wide client gives 0.5.
    if (imageWidth != 0) scaleX = static_cast<float>(client.Width()) / static_cast<float>(imageWidth);
    if (imageHeight != 0) scaleY = static_cast<float>(client.Height()) / static_cast<float>(imageHeight);
}

RectF D2DUIImageView::ImageToClientRect(const RectF& r) const {
    if (scaleX == 0.0f || scaleY == 0.0f) return r;
    // The axes scale separately, since the image is stretched without keeping its proportions: at
    // 0.5 and 0.25, (100, 40, 300, 80) becomes (50, 10, 150, 20).
    return RectF(r.left * scaleX, r.top * scaleY, r.right * scaleX, r.bottom * scaleY);
}

RectF D2DUIImageView::ClientToImageRect(const RectF& r) const {
    if (scaleX == 0.0f || scaleY == 0.0f) return r;
    return RectF(r.left / scaleX, r.top / scaleY, r.right / scaleX, r.bottom / scaleY);
}

D2D1_POINT_2F D2DUIImageView::ImageToClientPoint(D2D1_POINT_2F p) const {
    if (scaleX == 0.0f || scaleY == 0.0f) return p;
    return D2D1::Point2F(p.x * scaleX, p.y * scaleY);
}

void D2DUIImageView::OnDeviceLost() {
    brush.reset();
    image.reset();
}

void D2DUIImageView::OnPaint() {
    CPaintDC dc(m_hWnd);
    PaintFrame([this](ID2D1RenderTarget* t) {
        if (contentHandler) {
            contentHandler->OnDraw();
            // The handler drew between its own BeginDraw and EndDraw.
            return S_OK;
        }
        t->BeginDraw();
        t->SetTransform(D2D1::Matrix3x2F::Identity());
        // One load serves the whole paint, so a pointer cleared meanwhile cannot turn null between
        // the test and the copy. The buffer must stay readable until the copy is done.
        const void* data = imageData.load();
        if (!image && data && imageWidth > 0 && imageHeight > 0) SetImageSize(imageWidth, imageHeight, imageChannels);
        // An image over the whole client leaves nothing of a clear to see.
        if (!image || !data || imageChannels != 4) t->Clear(D2D1::ColorF(0, 0, 0, 1));
        if (image && data) {
            // Rows must be tightly packed: a width of 1920 means a pitch of 7680 bytes.
            if (imageChannels == 4) image->CopyFromMemory(nullptr, data, static_cast<UINT32>(imageWidth) * 4);
            CRect client;
            GetClientRect(&client);
            t->DrawBitmap(image.get(), ToD2DRect(ToRectF(client)), 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                          nullptr);
        }
        return t->EndDraw();
    });
}

void D2DUIImageView::OnSize(UINT, int cx, int cy) {
    ResizeTargets(cx, cy);
    UpdateScale();
    Default();
}

void D2DUIImageView::OnMouseMove(UINT, CPoint) {
    StartMouseTracking(tracking, m_hWnd);
    Default();
}

void D2DUIImageView::OnMouseLeave() {
    tracking = 0;
    Default();
}
