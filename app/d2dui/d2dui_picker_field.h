#pragma once
// What the date and time fields and their popups share: the field's look, and
// how a popup is placed under its field and follows the mouse.
#include "app/d2dui/d2dui_button.h"
#include "app/d2dui/d2dui_control_list.h"
#include "mfc/wnd.h"

// The picker fields' shared look: the button's own drawing without painter, shadow or icon.
void DrawPickerField(D2DUIButton& field, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush);
void StylePickerField(D2DUIButton& field);
// The screen position below a field given in a window's client coordinates.
POINT PopupOrigin(CWnd* window, const RectF& fieldRect);
// A popup's controls follow each mouse message, not only the hover poll, which runs only while the popup is the
// foreground window.
void FollowPointer(D2DUIControlList& controls, UINT flags, CPoint point);
