#pragma once
// Two system edit boxes placed over drawn fields: CEditEx (the combo's text
// entry, with live thousands grouping) and MyEdit (numeric entry with a key
// filter). Both colour themselves through reflected WM_CTLCOLOR and report
// to an owner interface.
#include "mfc/controls.h"
#include "mfc/gdi.h"
#include "mfc/wnd.h"

class IEditHandlerEx {
public:
    virtual ~IEditHandlerEx() = default;
    // 0 swallows the key.
    virtual int OnEditKeyDown(int id, UINT key, UINT keyData) { return 1; }
    virtual void OnEditUpdate(int id) {}
    virtual void OnEditChange(int id) {}
    virtual void OnSetFocus(int id) {}
    virtual void OnKillFocus(int id) {}
    virtual void OnEditMouseHover(UINT flags, CPoint point) {}
    virtual void OnEditMouseLeave() {}
};

class IMyEditHandler {
public:
    virtual ~IMyEditHandler() = default;
    virtual void OnMyEditKillFocus(int id) {}
    // 0 swallows the key.
    virtual int OnMyEditKeyDown(int id, UINT key, UINT keyData) { return 1; }
};

class CEditEx : public CEdit {
public:
    CEditEx();

    // Height 23; a face name too long for the font record is cut, never overrun.
    void SetFontFace(const CString& face);
    void PlaceTextVertically();
    CString GetText() const { return GetWindowText(); }
    void SetBackColor(COLORREF colour);
    BOOL PreTranslateMessage(MSG* msg) override;

    COLORREF textColor = RGB(255, 255, 255);
    COLORREF readOnlyTextColor = RGB(100, 100, 100);
    COLORREF backColor = RGB(64, 62, 77);
    COLORREF disabledBackColor = 0xF0F0F0;
    CBrush backBrush;
    CBrush disabledBackBrush;
    CFont font;
    IEditHandlerEx* handler = nullptr;
    int groupDigits = 0;
    int repaintWhenEmpty = 0;
    int nativeImeOnFocus = 0;
    int tracking = 0;

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
    BOOL OnReflectedCommand(UINT code) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseHover(UINT flags, CPoint point) override;
    void OnMouseLeave() override;

private:
    // False when the text was empty: the change is not reported then.
    bool ApplyGrouping();
};

class MyEdit : public CEdit {
public:
    MyEdit();

    void SetFontFace(const CString& face, int height);
    // Both ways the key filter goes off; owners turn it on again when they want it.
    void SetNumberOnly(bool on);
    BOOL PreTranslateMessage(MSG* msg) override;

    COLORREF backColor = RGB(24, 22, 37);
    COLORREF textColor = 0;
    CFont font;
    CBrush backBrush;
    IMyEditHandler* handler = nullptr;
    int numericKeysOnly = 0;

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
    BOOL OnReflectedCommand(UINT code) override;

private:
    COLORREF brushColor_ = RGB(24, 22, 37);
};
