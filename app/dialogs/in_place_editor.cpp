/*
 * Keeps one hidden edit box that a dialog lays over a value field while the user types. Create
 * must come first: without a window, SetWholeNumbers, ShowOver and Hide do nothing and Text is
 * empty. ShowOver places, fills and focuses the box; OnKey then ends the edit through the dialog's
 * own target number and accept callback.
 */
#include "app/dialogs/in_place_editor.h"

#include "app/d2dui/d2d_manager.h"

bool InPlaceEditor::Create(D2DUIDialog& d, int id, IMyEditHandler* handler) {
    if (!edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, CRect(0, 0, 0, 0), &d, static_cast<UINT>(id)))
        return false;
    edit.SetFontFace(D2DManager::GetInstance().GetEditFontFaceName(), 17);
    edit.textColor = RGB(255, 255, 255);
    edit.ShowWindow(SW_HIDE);
    edit.handler = handler;
    return true;
}

void InPlaceEditor::SetWholeNumbers(bool whole) {
    if (!edit.GetSafeHwnd()) return;
    edit.SetNumberOnly(whole);
    if (!whole) edit.numericKeysOnly = 1;
}

void InPlaceEditor::ShowOver(const D2DUIButton& field, const CString& text) {
    if (!edit.GetSafeHwnd()) return;
    const RectF r = InnerRectOf(field.rect, field.insets);
    edit.SetWindowText(text);
    edit.MoveWindow(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                    static_cast<int>(r.bottom - r.top));
    edit.ShowWindow(SW_SHOW);
    // Shifts the text area 3 pixels down on the first opening only, and after MoveWindow, because
    // Create gives the box an empty rectangle.
    if (!rectAdjusted_) {
        RECT inner{};
        edit.GetRect(&inner);
        OffsetRect(&inner, 0, 3);
        edit.SetRect(&inner);
        rectAdjusted_ = true;
    }
    edit.SetFocus();
    edit.SetSel(0, -1);
}

void InPlaceEditor::Hide() {
    if (edit.GetSafeHwnd()) edit.ShowWindow(SW_HIDE);
}

CString InPlaceEditor::Text() const { return edit.GetSafeHwnd() ? edit.GetWindowText() : CString(); }
bool InPlaceEditor::Visible() const { return edit.GetSafeHwnd() && edit.IsWindowVisible(); }

int InPlaceEditor::OnKey(D2DUIDialog& d, UINT key, int& target, const std::function<void()>& accept) {
    // The target is zeroed before the box hides, so an accept set off by the focus loss can find
    // nothing to store.
    if (key == VK_ESCAPE) {
        target = 0;
        Hide();
        d.SetFocus();
    } else if (key == VK_RETURN) {
        accept();
        d.SetFocus();
    }
    return 1;
}
