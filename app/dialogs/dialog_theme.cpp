/*
 * Gives the settings dialogs their common frame, opening sequence and button handling. A derived
 * dialog calls OpenSettingsFrame, creates its controls, then calls FitSettingsDialog, which needs
 * the panels to exist because it lays them out.
 */
#include "app/dialogs/dialog_theme.h"

#include "app/d2dui/d2d_manager.h"
#include "app/foundation/my_helper.h"

CString ResText(UINT id) { return MyHelper::GetInstance().GetResString(id); }
// The family a slot draws with (the slot's own name is its font file's).
CString FontSlotName(int slot) { return D2DManager::GetInstance().GetFontSlotFamily(slot); }

void ApplySettingsFrame(D2DUIDialog& d) {
    d.captionHeight = 40;
    d.resizable = 0;
    d.noResizeBorder = 1;
    d.gradientVisible = 1;
    d.gradientDirection = 2;
    d.gradientStartColor = CLR(24, 22, 37);
    d.gradientEndColor = CLR(20, 20, 20);
    d.frameVisible = 1;
    d.frameColor = kFrameColour;
}

SettingsDialog::SettingsDialog(ID2DUIEventHandler* owner, CWnd* parent)
    : D2DUIDialog(kSettingsDialogTemplate, 2, kDialogBackground, owner, parent) {
    captionHeight = 40;
}

void SettingsDialog::OpenSettingsFrame(UINT iconPng, UINT titleId) {
    // The frame's values are set before the base start runs, so it already finds them in place.
    ApplySettingsFrame(*this);
    D2DUIDialog::OnInitDialog();
    SetTitle(iconPng, ResText(titleId), FontSlotName(0), 20.0f, 0, 0, 0, RectF(10.0f, 0.0f, 0.0f, 0.0f));
}

void SettingsDialog::FitSettingsDialog(int width, int height) {
    // Only the size changes here; the flags make the zero position and the null window order be
    // ignored.
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
    CRect client;
    GetClientRect(&client);
    // Called directly so the panels are laid out for the final client size whether or not the
    // resize itself led here.
    OnSize(0, client.Width(), client.Height());
}

bool SettingsDialog::OnCommandButton(int id, int ok, int apply, int cancel, const std::function<bool()>& commit) {
    if (id == ok) {
        // A refused commit leaves the dialog open for correction.
        if (!commit()) return false;
        EndDialog(IDOK);
        return true;
    }
    if (id == apply) {
        commit();
        return false;
    }
    if (id == cancel || id == kCloseButtonId) {
        EndDialog(IDCANCEL);
        return true;
    }
    return false;
}

void SettingsDialog::OnLButtonDown(UINT flags, CPoint point) {
    D2DUIDialog::OnLButtonDown(flags, point);
    if (FocusOnClick()) {
        SetFocus();
        // A field's editor that loses the focus commits a value the dialog's drawing shows.
        Invalidate(FALSE);
    }
}

void SettingsDialog::OnRButtonDown(UINT flags, CPoint point) {
    // This goes straight to CWnd and bypasses the right-click handling of D2DUIDialog, unlike the
    // left button above.
    CWnd::OnRButtonDown(flags, point);
    if (FocusOnClick()) SetFocus();
}
