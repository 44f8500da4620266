#include "app/d2dui/d2dui_dialog.h"

#include "app/d2dui/d2dui_tooltip.h"

#include <cmath>

namespace {

constexpr int kBorder = 10;
// The control whose owner wants the focus back on the dialog after a press outside it.
constexpr int kFocusKeeperId = 20017;
// Effect steps posted by animations: the host repaints for each.
constexpr UINT kEffectNotify = WM_USER + 5;

RectF ClientRectF(HWND window) {
    CRect r;
    ::GetClientRect(window, &r);
    return ToRectF(r);
}

}  // namespace

int HitTestBorderZone(const RECT& c, POINT p, const wchar_t** cursor) {
    struct Zone {
        RECT r;
        int code;
        const wchar_t* cursor;
    };
    const Zone zones[] = {
        {{c.left, c.top, c.left + kBorder, c.top + kBorder}, HTTOPLEFT, IDC_SIZENWSE},
        {{c.right - kBorder, c.top, c.right, c.top + kBorder}, HTTOPRIGHT, IDC_SIZENESW},
        {{c.right - kBorder, c.bottom - kBorder, c.right, c.bottom}, HTBOTTOMRIGHT, IDC_SIZENWSE},
        {{c.left, c.bottom - kBorder, c.left + kBorder, c.bottom}, HTBOTTOMLEFT, IDC_SIZENESW},
        {{c.left, c.top, c.right, c.top + kBorder}, HTTOP, IDC_SIZENS},
        {{c.left, c.top, c.left + kBorder, c.bottom}, HTLEFT, IDC_SIZEWE},
        {{c.right - kBorder, c.top, c.right, c.bottom}, HTRIGHT, IDC_SIZEWE},
        {{c.left, c.bottom - kBorder, c.right, c.bottom}, HTBOTTOM, IDC_SIZENS},
    };
    for (const Zone& z : zones) {
        if (::PtInRect(&z.r, p)) {
            if (cursor) *cursor = z.cursor;
            return z.code;
        }
    }
    if (cursor) *cursor = nullptr;
    return 0;
}

D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES GradientLine(const RectF& a, int direction) {
    switch (direction) {
        case 1: return D2D1::LinearGradientBrushProperties(D2D1::Point2F(a.left, a.top), D2D1::Point2F(a.right, a.top));
        case 2:
            return D2D1::LinearGradientBrushProperties(D2D1::Point2F(a.left, a.top), D2D1::Point2F(a.right, a.bottom));
        case 3:
            return D2D1::LinearGradientBrushProperties(D2D1::Point2F(a.right, a.top), D2D1::Point2F(a.left, a.bottom));
        default:
            return D2D1::LinearGradientBrushProperties(D2D1::Point2F(a.left, a.top), D2D1::Point2F(a.left, a.bottom));
    }
}

ComPtr<ID2D1LinearGradientBrush> MakeGradient(ID2D1RenderTarget* t, CLR start, CLR end, const RectF& area,
                                              int direction) {
    ComPtr<ID2D1LinearGradientBrush> brush;
    const D2D1_GRADIENT_STOP stops[] = {{0.0f, ToD2DColor(start)}, {1.0f, ToD2DColor(end)}};
    ComPtr<ID2D1GradientStopCollection> collection;
    if (FAILED(t->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, collection.receive())))
        return brush;
    t->CreateLinearGradientBrush(GradientLine(area, direction),
                                 D2D1::BrushProperties(1.0f, D2D1::Matrix3x2F::Identity()), collection.get(),
                                 brush.receive());
    return brush;
}

D2DUIDialog::D2DUIDialog(UINT templateId, int kind, CLR background, ID2DUIEventHandler* eventOwner, CWnd* parent)
    : CDialogEx(templateId, parent), backgroundColor(background), captionKind(kind), owner(eventOwner) {}

D2DUIDialog::~D2DUIDialog() {
    // Being deleted already: the window's last message must not delete it again.
    closeDestroys = 0;
    // Destroyed here while the dialog's own handlers still run (the base destructor would reach only CWnd's).
    if (m_hWnd) DestroyWindow();
}

BOOL D2DUIDialog::OnInitDialog() {
    CDialogEx::OnInitDialog();
    CreateFrame();
    // The hover poll runs on this window's own thread, so controls are never touched from another one.
    SetTimer(kHoverTimer, kHoverPollMs);
    return TRUE;
}

void D2DUIDialog::CreateFrame() {
    CreateRenderTargets(this);
    if (offscreenTarget) offscreenTarget->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
    if (captionKind == 0) return;
    CRect client;
    GetClientRect(&client);
    AddPanel(kCaptionPanel, 0, CLR(), 5, 5, 5, 0);
    SetPanelRect(kCaptionPanel, ToRectF(CRect(client.left, client.top, client.right, client.top + captionHeight)));
    D2DUIGridRow* row = AddRow(kCaptionPanel, captionHeight, 0, CLR(), 0, 0, 0, 0);
    row->cellSpacing = 5;
    AddCell(kCaptionPanel, 0, -1, 0, CLR(), 0, 0, 0, 0);
    D2DUIButton* close = AddCaptionButton(kCloseButtonId, 135);
    close->hoverColor = CLR(199, 99, 92);
    close->pressedColor = CLR(255, 0, 0);
    close->tooltipId = 3;
    if (captionKind == 1) {
        BandsAsWideAsMonitor();
        D2DUIButton* minimise = AddCaptionButton(kMinimiseButtonId, 132);
        minimise->tooltipId = 0;
        D2DUIButton* maximise = AddCaptionButton(kMaximiseButtonId, 133);
        maximise->tooltipId = 1;
        maximise->toggleMode = 1;
        maximise->toggledIconPngId = 134;
        maximise->toggledIconBitmap = Picture(134);
        int cell = 1;
        for (D2DUIButton* b : {minimise, maximise, close}) {
            AddCell(kCaptionPanel, 0, 50, 0, CLR(), 0, 0, 0, 0);
            AttachToCell(kCaptionPanel, 0, cell++, b, nullptr);
        }
    } else {
        AddCell(kCaptionPanel, 0, 50, 0, CLR(), 0, 0, 0, 0);
        AttachToCell(kCaptionPanel, 0, 1, close, nullptr);
    }
}

D2DUIButton* D2DUIDialog::AddCaptionButton(int id, UINT pngId) {
    auto* button = new D2DUIButton;
    button->id = id;
    button->iconVisible = 1;
    button->placementKind = 1;
    button->textVisible = 0;
    button->iconPngId = static_cast<int>(pngId);
    button->iconBitmap = Picture(pngId);
    AddControl(button);
    return button;
}

void D2DUIDialog::SetTitle(UINT pngId, const CString& title, const CString& fontName, float fontSize, int bold,
                           int hAlign, int centerGroup, const RectF& insets) {
    SetWindowText(title);
    auto* label = new D2DUILabel;
    label->id = kTitleLabelId;
    label->iconVisible = 1;
    label->iconPngId = static_cast<int>(pngId);
    label->iconBitmap = Picture(pngId);
    label->iconTextGap = 10;
    label->placementKind = 2;
    label->centerGroup = centerGroup;
    label->labelText = title;
    label->textVisible = title.IsEmpty() ? 0 : 1;
    label->fontFace = fontName;
    label->fontSize = fontSize;
    label->bold = bold;
    label->textAlign = hAlign;
    label->textVAlign = 4;
    label->insets = insets;
    AddControl(label);
    AttachToCell(kCaptionPanel, 0, 0, label, nullptr);
}

int D2DUIDialog::HitTestBorder(POINT point, const wchar_t** cursor) const {
    if (noResizeBorder) {
        if (cursor) *cursor = nullptr;
        return 0;
    }
    CRect client;
    GetClientRect(&client);
    return HitTestBorderZone(client, point, cursor);
}

BOOL D2DUIDialog::PreTranslateMessage(MSG* msg) {
    if (IsEnterOrEscape(msg)) return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

void D2DUIDialog::OnDeviceLost() {
    brush.reset();
    gradientBrush_.reset();
    gradientStops_.reset();
}

void D2DUIDialog::OnPaint() {
    CPaintDC dc(m_hWnd);
    // An overlay draws on the off-screen target itself, not on the one handed to the paint.
    PaintFramePart(dc.m_ps.rcPaint, overlay == nullptr,
                   [this](ID2D1RenderTarget* t, const D2D1_RECT_F& part, D2D1_POINT_2F origin) {
                       DrawOffscreen(t, part, origin);
                       return t->EndDraw();
                   });
}

void D2DUIDialog::DrawOffscreen(ID2D1RenderTarget* t, const D2D1_RECT_F& part, D2D1_POINT_2F origin) {
    BeginOffscreenCovered(t, brush);
    t->SetTransform(D2D1::Matrix3x2F::Translation(-origin.x, -origin.y));
    t->PushAxisAlignedClip(part, D2D1_ANTIALIAS_MODE_ALIASED);
    t->Clear(ToD2DColor(backgroundColor));
    DrawContent(t, part);
    t->PopAxisAlignedClip();
}

void D2DUIDialog::DrawContent(ID2D1RenderTarget* t, const D2D1_RECT_F& part) {
    RectF client = ClientRectF(m_hWnd);
    if (gradientVisible) {
        // Made at the first gradient paint and kept, with the geometry of that moment.
        if (!gradientBrush_)
            gradientBrush_ = MakeGradient(t, gradientStartColor, gradientEndColor, client, gradientDirection);
        if (gradientBrush_) t->FillRectangle(ToD2DRect(client), gradientBrush_.get());
    }
    if (!brush) return;
    D2DUIGrid::Draw(t, brush.get(), RectF(part.left, part.top, part.right, part.bottom));
    if (frameVisible) {
        brush->SetOpacity(1.0f);
        brush->SetColor(ToD2DColor(frameColor));
        RectF frame(client.left == 0 ? 1.0f : client.left, client.top == 0 ? 1.0f : client.top, client.right,
                    client.bottom);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        t->DrawRectangle(ToD2DRect(frame), brush.get(), 1.0f);
        t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    }
    if (overlay) overlay->OnDraw();
}

void D2DUIDialog::OnSize(UINT, int cx, int cy) {
    ResizeTargets(cx, cy);
    CRect client;
    GetClientRect(&client);
    SetPanelRect(kCaptionPanel, ToRectF(CRect(client.left, client.top, client.right, captionHeight)));
    LayOutPanels();
    Invalidate(FALSE);
    Default();
}

void D2DUIDialog::OnMouseMove(UINT flags, CPoint point) {
    StartMouseTracking(tracking, m_hWnd);
    if (resizable && pressedControlId == -1 && !(flags & MK_LBUTTON)) {
        const wchar_t* cursor = nullptr;
        if (HitTestBorder(point, &cursor)) {
            ::SetCursor(LoadCursorW(nullptr, cursor));
            onBorder = 1;
        } else {
            onBorder = 0;
        }
    }
    // Nothing of the controls' looks changes here: the hover poll repaints what a move changes.
    Default();
}

std::vector<uint64_t> D2DUIDialog::PointerLooks() const {
    std::vector<uint64_t> looks;
    for (auto& entry : controls_.Snapshot()) {
        const D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        looks.push_back(c ? c->PointerLook() : 0);
    }
    return looks;
}

void D2DUIDialog::InvalidateChanged(const std::vector<uint64_t>& before) {
    const std::vector<D2DUIControlList::Entry> controls = controls_.Snapshot();
    for (size_t i = 0; i < controls.size(); ++i) {
        const D2DUIControlBase* c = controls[i] ? AsControlBase(controls[i].get()) : nullptr;
        if (c && (i >= before.size() || c->PointerLook() != before[i])) InvalidateControl(*c);
    }
}

void D2DUIDialog::InvalidateControl(const D2DUIControlBase& c) {
    // Grown by a pixel: a rounded edge or a frame is drawn astride the rectangle's edge.
    RECT r{static_cast<LONG>(std::floor(c.rect.left)) - 1, static_cast<LONG>(std::floor(c.rect.top)) - 1,
           static_cast<LONG>(std::ceil(c.rect.right)) + 1, static_cast<LONG>(std::ceil(c.rect.bottom)) + 1};
    InvalidateRect(&r, FALSE);
}

void D2DUIDialog::OnLButtonDown(UINT, CPoint point) {
    pressedControlId = -1;
    const std::vector<uint64_t> looks = PointerLooks();
    D2DUIPoint p{point.x, point.y};
    bool focusToDialog = false;
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (!c) continue;
        // The hover poll runs on a timer, which a window busy painting frames may not see for a while: the
        // press itself says what is under the pointer.
        if (c->enabled && c->kind != kKindRadio) c->OnMouseMove(0, p);
        if (c->enabled && c->OnLButtonDown(p)) {
            pressedControlId = c->id;
            InvalidateControl(*c);
            if (c->tooltipId != -1 && c->tooltipId == shownTooltipId) {
                D2DUITooltip::GetInstance().Dismiss(c->tooltipId);
                shownTooltipId = -1;
            }
        }
        if (c->id == kFocusKeeperId && !c->HitTest(p)) focusToDialog = true;
    }
    if (focusToDialog) SetFocus();
    if (onBorder) {
        const wchar_t* cursor = nullptr;
        int code = HitTestBorder(point, &cursor);
        if (code) {
            ::SetCursor(LoadCursorW(nullptr, cursor));
            // The system's size loop expects screen coordinates.
            CPoint screen = point;
            ClientToScreen(&screen);
            SendMessage(WM_NCLBUTTONDOWN, code, MAKELPARAM(screen.x, screen.y));
            return;
        }
    }
    if (ID2DUIControlBase* title = FindControl(kTitleLabelId); title && title->HitTest(p)) {
        title->OnMouseLeave();
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
        Default();
        return;
    }
    // Only the pressed control and those whose look the press changed: a whole repaint of a large window is
    // what a press that opens a dialog would wait for.
    InvalidateChanged(looks);
    Default();
}

void D2DUIDialog::OnLButtonUp(UINT, CPoint point) {
    D2DUIPoint p{point.x, point.y};
    const unsigned wholePaints = wholePaints_;
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (c && c->enabled && c->OnLButtonUp(p) && c->HitTest(p)) c->OnClick(owner, p);
    }
    // Released whenever this window holds the capture, whatever cleared the press state before.
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    pressedControlId = -1;
    // A click may change any control's state: the whole window is drawn again, unless the click already had it
    // drawn anew (a maximise, a panel switched), where a second whole paint only came after every pane's.
    if (wholePaints_ == wholePaints) {
        Invalidate(FALSE);
    } else {
        InvalidateChanged(wholeLooks_);
        // The pointer may have moved on since that paint: the hover follows it now, rather than at the hover poll's
        // next tick.
        PollHover();
    }
    Default();
}

void D2DUIDialog::OnCaptureChanged(CWnd* window) {
    pressedControlId = -1;
    // Taking the capture again for a press this window already holds is no loss.
    if (!window || window->GetSafeHwnd() != m_hWnd) controls_.CaptureLost();
    Default();
}

void D2DUIDialog::OnMouseLeave() {
    Default();
    tracking = 0;
    // While the capture is held the press goes on: the release still arrives here.
    bool captured = ::GetCapture() == m_hWnd;
    const std::vector<uint64_t> looks = PointerLooks();
    for (auto& entry : controls_.Snapshot())
        if (entry && !captured) entry->OnMouseLeave();
    if (!captured) pressedControlId = -1;
    // A dialog opening over this window takes the pointer: only the control that was under it changes.
    InvalidateChanged(looks);
    CancelShownTooltip();
}

BOOL D2DUIDialog::OnMouseWheel(UINT flags, short delta, CPoint point) {
    ScreenToClient(&point);
    D2DUIPoint p{point.x, point.y};
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (c && c->enabled && c->OnMouseWheel(flags, delta, p)) Invalidate(FALSE);
    }
    return static_cast<BOOL>(Default());
}

BOOL D2DUIDialog::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    // The class cursor would reset the border cursor before every move.
    if (onBorder && hitTest == HTCLIENT) return TRUE;
    return CDialogEx::OnSetCursor(window, hitTest, message);
}

void D2DUIDialog::OnTimer(UINT_PTR id) {
    if (id == kHoverTimer) {
        PollHover();
        return;
    }
    Default();
}

bool D2DUIDialog::ReadPointer(UINT& flags, CPoint& client) {
    if (::GetForegroundWindow() != m_hWnd) return false;
    // Bit 15 is "down now"; bit 0 only says "pressed since the last query".
    int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    flags = (::GetAsyncKeyState(button) & 0x8000) ? MK_LBUTTON : 0;
    ::GetCursorPos(&client);
    ScreenToClient(&client);
    return true;
}

void D2DUIDialog::PaintWholeNow(const std::function<void()>& paint) {
    // The pointer rests where the press left it, most often on a control the new layout moved away or put there.
    PollHover();
    paint();
    ++wholePaints_;
    wholeLooks_ = PointerLooks();
}

void D2DUIDialog::PollHover() {
    UINT flags = 0;
    CPoint point;
    if (!m_hWnd) return;
    if (!ReadPointer(flags, point)) {
        // Another window took the foreground (a menu, a dialog): this one's tooltip no longer belongs there.
        CancelShownTooltip();
        return;
    }
    D2DUIPoint p{point.x, point.y};
    D2DUIControlBase* hoveredControl = nullptr;
    // A pointer resting on a control changes nothing, and a repaint every poll would cost a frame of the window
    // (and of its children, under a parent that does not clip them) twenty times a second; a control whose look
    // changed is repainted alone.
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (!c || !c->enabled) continue;
        const uint64_t look = c->PointerLook();
        const int over = c->OnMouseMove(flags, p);
        if (c->PointerLook() != look) InvalidateControl(*c);
        if (!over || hoveredControl) continue;
        POINT anchor{0, 0};
        if (c->kind == kKindRadio) {
            RectF option;
            int optionTooltip = -1;
            if (!c->FindOptionAt(p, option, optionTooltip)) continue;
            c->tooltipId = optionTooltip;
            anchor = {static_cast<LONG>(option.left), static_cast<LONG>(option.bottom)};
        } else {
            switch (c->tooltipPlacement) {
                case 0: anchor = {static_cast<LONG>(c->rect.left), static_cast<LONG>(c->rect.top)}; break;
                case 1: anchor = {static_cast<LONG>(c->rect.right), static_cast<LONG>(c->rect.top)}; break;
                case 2: anchor = {static_cast<LONG>(c->rect.left), static_cast<LONG>(c->rect.bottom)}; break;
                case 3: anchor = {static_cast<LONG>(c->rect.right), static_cast<LONG>(c->rect.bottom)}; break;
                default: break;
            }
        }
        hoveredControl = c;
        anchor.x += c->tooltipOffset.x;
        anchor.y += c->tooltipOffset.y;
        ClientToScreen(&anchor);
        if (c->tooltipId != -1 && c->tooltipId != shownTooltipId) {
            D2DUITooltip::GetInstance().Request(anchor, c->tooltipId, c->tooltipPlacement, this);
            shownTooltipId = c->tooltipId;
        }
    }
    if (hoveredControl) {
        // Moving straight onto a control without a tooltip withdraws the previous one too.
        if (hoveredControl->tooltipId == -1) CancelShownTooltip();
        return;
    }
    CancelShownTooltip();
}

void D2DUIDialog::CancelShownTooltip() {
    if (shownTooltipId == -1) return;
    D2DUITooltip::GetInstance().Cancel(shownTooltipId);
    shownTooltipId = -1;
}

void D2DUIDialog::CloseByOwner() {
    ownerClosing_ = true;
    if (m_hWnd) SendMessage(WM_CLOSE);
}

void D2DUIDialog::OnClose() {
    if (!closeDestroys) {
        Default();
        return;
    }
    // Only the owner ends a popup; Alt+F4 and the like hide it, so the owner never holds a freed one.
    if (ownerClosing_)
        DestroyWindow();
    else
        ShowWindow(SW_HIDE);
}

void D2DUIDialog::OnDestroy() {
    KillTimer(kHoverTimer);
    CancelShownTooltip();
    Default();
}

void ClosePopupIfAlive(D2DUIDialog* popup, HWND popupWindow) {
    if (popup && popupWindow && CWnd::FromHandlePermanent(popupWindow) == popup) popup->CloseByOwner();
}

void D2DUIDialog::PostNcDestroy() {
    if (closeDestroys) delete this;
}

bool D2DUIDialog::OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message != kEffectNotify) return false;
    Invalidate(FALSE);
    result = 0;
    return true;
}
