#pragma once
// Dialogs made from DIALOGEX templates in the resources: modeless Create,
// and DoModal with its own message loop, so that every message of the dialog
// and its children passes the PreTranslateMessage walk.
#include "mfc/wnd.h"

class CDialog;

// The data-exchange context of UpdateData.
struct CDataExchange {
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Subclasses the dialog's control with that id onto the object, once.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

    // Modeless; the window is shown only when the template says WS_VISIBLE.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // The owner (the parent's top-level window, else the thread's active
    // window, else the thread's main window) is disabled while the dialog runs and enabled and activated
    // again after. Returns the EndDialog result, or -1 when the dialog could
    // not be made or a WM_QUIT ended the loop (the quit is posted again).
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) {}
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void OnOK();
    virtual void OnCancel();

    // Keyboard messages go to IsDialogMessage (tab order, default buttons).
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    bool IsModal() const { return inModal_; }

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    int modalResult_ = -1;
    bool inModal_ = false;
    bool modalDone_ = false;
};

// The name the Parts use; one class with the plain dialog.
class CDialogEx : public CDialog {
public:
    using CDialog::CDialog;
};

// Test seam: called with every modal dialog's window once it is made and
// shown, before its loop runs (a test posts its input from here).
using ModalCreatedHook = void (*)(HWND dialog, void* context);
void AfxSetModalCreatedHook(ModalCreatedHook hook, void* context);
