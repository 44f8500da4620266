/*
 * Styles and draws a button as a picker field, works out where its popup opens and passes mouse
 * moves on to the popup's controls. The functions keep nothing between calls; what they change
 * lives in the button or controls handed in.
 */
#include "app/d2dui/d2dui_picker_field.h"

void DrawPickerField(D2DUIButton& field, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    // A field is drawn as its button without the extras an owner might have set on it.
    ID2DUIButtonHandler* painter = field.painter;
    const int shadow = field.shadowVisible, icon = field.iconVisible;
    field.painter = nullptr;
    field.shadowVisible = 0;
    field.iconVisible = 0;
    // The qualified call skips the virtual dispatch: a picker field's own Draw calls this
    // function, so a plain Draw would recurse without end.
    field.D2DUIButton::Draw(t, brush);
    field.painter = painter;
    field.shadowVisible = shadow;
    field.iconVisible = icon;
}

void StylePickerField(D2DUIButton& field) {
    field.textVisible = 1;
    field.iconVisible = 0;
    field.fontFace = L"Arial";
    field.fontSize = 15.0f;
    field.rounded = 1;
    field.cornerRadius = {10, 10};
    field.borderVisible = 1;
    field.hoverColor = CLR(54, 52, 77);
    field.pressedColor = CLR(24, 22, 37);
}

void FollowPointer(D2DUIControlList& controls, UINT flags, CPoint point) {
    for (auto& entry : controls.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (c && c->enabled) c->OnMouseMove(flags, {point.x, point.y});
    }
}

POINT PopupOrigin(CWnd* window, const RectF& fieldRect) {
    POINT p{static_cast<LONG>(fieldRect.left), static_cast<LONG>(fieldRect.bottom) + 5};
    // Without a window the point stays in client coordinates.
    if (window && window->GetSafeHwnd()) window->ClientToScreen(&p);
    return p;
}
