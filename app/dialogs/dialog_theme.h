#pragma once
// The look of the settings dialogs: texts and font slots, colours, and the frame they share.
#include "app/d2dui/d2dui_dialog.h"

#include <functional>

CString ResText(UINT id);
CString FontSlotName(int slot);

constexpr UINT kSettingsDialogTemplate = 193;
const CLR kDialogBackground(34, 32, 47);
const CLR kFrameColour(64, 62, 77);
const CLR kAccentColour(118, 194, 175);

// Caption 40 high, no border resizing, the diagonal background gradient.
void ApplySettingsFrame(D2DUIDialog& dialog);

// What the isotherm, ROI, correction, filter and environment dialogs share: the frame, the title, the size on
// opening, and a click beside the controls taking the focus back (which accepts an open editor's text).
class SettingsDialog : public D2DUIDialog {
protected:
    // owner: the dialog itself, as the handler of its controls' events.
    SettingsDialog(ID2DUIEventHandler* owner, CWnd* parent);

    // From OnInitDialog, first: the frame, the dialog's own start and the title with its icon.
    void OpenSettingsFrame(UINT iconPng, UINT titleId);
    // From OnInitDialog, last: the size, centred, with the panels laid out for it.
    void FitSettingsDialog(int width, int height);
    // The command buttons: OK commits and, when that succeeds, ends the dialog; Apply commits; Cancel and the
    // caption's close button end it. True when the dialog has ended.
    bool OnCommandButton(int id, int ok, int apply, int cancel, const std::function<bool()>& commit);
    // Whether a click beside the controls takes the focus; by default always.
    virtual bool FocusOnClick() const { return true; }

    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
};
