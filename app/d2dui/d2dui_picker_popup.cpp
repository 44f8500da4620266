/*
 * Runs the life of a picker popup: it is dressed with one panel, sized and placed under its field,
 * and hidden again when it is deactivated. Hiding keeps the window, so the field can show the same
 * popup again, and the field frees it through DestroyPickerPopup. A resize stretches the panel
 * over the client area before the layout is recalculated.
 */
#include "app/d2dui/d2dui_picker_popup.h"

#include "app/d2dui/d2dui_calendar_view.h"

D2DUIPickerPopup::D2DUIPickerPopup(ID2DUIEventHandler* field, CWnd* placementParent)
    : D2DUIDialog(191, 0, CLR(34, 32, 47), nullptr, nullptr), owner(field), placementParent_(placementParent) {
    // The popup's own controls report here.
    D2DUIDialog::owner = this;
}

void D2DUIPickerPopup::InitPopup() {
    closeDestroys = 1;
    resizable = 0;
    gradientVisible = 1;
    gradientStartColor = CLR(24, 22, 37);
    gradientEndColor = CLR(20, 20, 20);
    gradientDirection = 2;
    overlay = this;
    AddPanel(kPanel, 0, CLR(), 10.0f, 10.0f, 10.0f, 10.0f);
}

void D2DUIPickerPopup::ShowBelow(const RectF& fieldRect, int width, int height) {
    const POINT origin = PopupOrigin(placementParent_, fieldRect);
    SetWindowPos(nullptr, origin.x, origin.y, width, height, SWP_SHOWWINDOW);
}

void D2DUIPickerPopup::OnDraw() {
    ID2D1RenderTarget* t = offscreenTarget.get();
    if (!t || !brush) return;
    CRect client;
    GetClientRect(&client);
    RectF frame = ToRectF(client);
    // A stroke is centred on its rectangle's edge, so with an edge at 0 half of the 1 wide line
    // would fall outside the target.
    if (frame.left == 0) frame.left = 1;
    if (frame.top == 0) frame.top = 1;
    brush->SetOpacity(1.0f);
    brush->SetColor(ToD2DColor(CLR(64, 62, 77)));
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    t->DrawRectangle(ToD2DRect(frame), brush.get(), 1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

void D2DUIPickerPopup::OnSize(UINT type, int cx, int cy) {
    D2DUIDialog::OnSize(type, cx, cy);
    SetPanelRect(kPanel, RectF(0.0f, 0.0f, static_cast<float>(cx), static_cast<float>(cy)));
    Recalc();
}

void D2DUIPickerPopup::OnMouseMove(UINT flags, CPoint point) {
    // The controls get the move first, so the repaint asked for below shows their new hover state.
    FollowPointer(controls_, flags, point);
    D2DUIDialog::OnMouseMove(flags, point);
    Invalidate(FALSE);
}

void D2DUIPickerPopup::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    D2DUIDialog::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE) ShowWindow(SW_HIDE);
}

void DestroyPickerPopup(D2DUIDialog* popup) {
    if (!popup) return;
    // Either way the caller must not use its pointer again; the field's destructor clears its own.
    if (popup->GetSafeHwnd())
        popup->CloseByOwner();  // deletes itself after its window
    else
        delete popup;
}

void ShowPickerValue(D2DUIButton& field, const COleDateTime& value, const CString& format, CWnd* host) {
    field.text = FormatPickerValue(value, format);
    if (host && host->GetSafeHwnd()) host->Invalidate(FALSE);
}
