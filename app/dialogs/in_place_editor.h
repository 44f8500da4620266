#pragma once
// The one edit box of a dialog that opens over a value field, with the keys that accept or drop it.
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_edit.h"

#include <functional>

// The one edit box of a dialog that opens over a value field.
class InPlaceEditor {
public:
    // A hidden multi-line box in the edit font of slot 3 at 17, white text.
    bool Create(D2DUIDialog& dialog, int id, IMyEditHandler* handler);
    // Digits only (style ES_NUMBER, no key filter), or decimals with signs (key filter on).
    void SetWholeNumbers(bool whole);
    // Over the field less its text margins, all text selected.
    void ShowOver(const D2DUIButton& field, const CString& text);
    void Hide();
    CString Text() const;
    bool Visible() const;
    // An edit key: Escape drops what was typed (the target goes to 0), Return accepts it; either way the dialog
    // takes the focus back. Always 1: the key goes on to the box.
    int OnKey(D2DUIDialog& dialog, UINT key, int& target, const std::function<void()>& accept);

    MyEdit edit;

private:
    bool rectAdjusted_ = false;
};
