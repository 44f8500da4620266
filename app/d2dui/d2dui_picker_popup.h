#pragma once
// The popup of a date or time field: a borderless dialog in the popups'
// gradient with a frame line, its controls on one grid panel over the whole
// client area, placed below its field, hidden when it loses the activation,
// and reporting to the field that opened it.
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_picker_field.h"
#include "mfc/ole_datetime.h"

class D2DUIPickerPopup : public D2DUIDialog, public ID2DUIDialogHandler, public ID2DUIEventHandler {
public:
    static constexpr int kPanel = 100;

    // owner: the field that opened it; placementParent: the window whose client coordinates place it.
    D2DUIPickerPopup(ID2DUIEventHandler* owner, CWnd* placementParent);

    void OnDraw() override;

    // Hides the host's own event owner, which is this popup: the field hears of what is picked.
    ID2DUIEventHandler* owner;

protected:
    // The popups' look and their panel; from OnInitDialog, after the dialog's own.
    void InitPopup();
    // Shows the popup at the given size below the field (in the placement parent's client coordinates).
    void ShowBelow(const RectF& fieldRect, int width, int height);

    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;

private:
    CWnd* placementParent_;
};

// A field's popup, made on the desktop; deleted, and null returned, when its window cannot be made.
template <class Popup>
Popup* CreatePickerPopup(Popup* popup) {
    if (!popup->Create(191, CWnd::GetDesktopWindow())) {
        delete popup;
        return nullptr;
    }
    popup->UpdateWindow();
    return popup;
}
// The field destroys its popup, and only it, so no one keeps a freed one.
void DestroyPickerPopup(D2DUIDialog* popup);
// The field's text: the value in the field's format; the host repaints.
void ShowPickerValue(D2DUIButton& field, const COleDateTime& value, const CString& format, CWnd* host);

// A date or time field: a button in the fields' look that shows its value and owns its popup.
template <class Popup>
class D2DUIPickerFieldOf : public D2DUIButton, public ID2DUIEventHandler {
public:
    D2DUIPickerFieldOf(CWnd* host, const wchar_t* initialFormat, const COleDateTime& initial)
        : hostWindow(host), format(initialFormat), value(initial) {}
    ~D2DUIPickerFieldOf() override {
        DestroyPickerPopup(popup);
        popup = nullptr;
    }

    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override {
        DrawPickerField(*this, target, brush);
    }
    void SetRect(const RectF& r) override {
        rect = r;
        textRect = r;
    }

    // The popup, made at the field's first opening: a dialog with several date and time fields opens without
    // making a window per field it may never open. Null when its window cannot be made.
    Popup* EnsurePopup() {
        if (!popup) popup = CreatePickerPopup(new Popup(this, hostWindow));
        return popup;
    }

    CWnd* hostWindow;
    Popup* popup = nullptr;
    CString format;
    COleDateTime value;

protected:
    // What the popup picked (a COleDateTime) becomes the field's value.
    void TakePicked(const void* picked) {
        if (!picked) return;
        value = *static_cast<const COleDateTime*>(picked);
        ShowPickerValue(*this, value, format, hostWindow);
    }
};
