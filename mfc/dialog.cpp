#include "mfc/dialog.h"

namespace {
ModalCreatedHook g_modalHook = nullptr;
void* g_modalContext = nullptr;
}  // namespace

void AfxSetModalCreatedHook(ModalCreatedHook hook, void* context) {
    g_modalHook = hook;
    g_modalContext = context;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (control.m_hWnd || !dx || !dx->m_pDlgWnd) return;
    control.SubclassWindow(::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id));
}

// The dialog manager's procedure sees WM_INITDIALOG only: the window is then
// routed through the common window procedure, whose Default() is the dialog
// class's own procedure, which calls back here and gets FALSE for the rest.
INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    if (!dialog || !dialog->SubclassWindow(window)) return TRUE;
    return dialog->OnInitDialog();
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_hWnd) return FALSE;
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    HWND made =
        CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(templateId), parent ? parent->m_hWnd : nullptr,
                           &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    return made != nullptr && made == m_hWnd;
}

namespace {

// A box raised while the program is in the background finds no active window of its own thread; without an
// owner the main window would stay usable behind it.
HWND ModalOwner(const CWnd* parent) {
    if (parent && parent->m_hWnd) return ::GetAncestor(parent->m_hWnd, GA_ROOT);
    if (HWND active = ::GetActiveWindow()) return active;
    const CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd || ::GetWindowThreadProcessId(main->m_hWnd, nullptr) != ::GetCurrentThreadId())
        return nullptr;
    return ::GetAncestor(main->m_hWnd, GA_ROOT);
}

}  // namespace

INT_PTR CDialog::DoModal() {
    if (m_hWnd) return -1;
    HWND owner = ModalOwner(m_pParentWnd);
    modalResult_ = -1;
    modalDone_ = false;
    inModal_ = true;
    HWND made = CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), owner, &CDialog::DialogProc,
                                   reinterpret_cast<LPARAM>(this));
    if (!made || made != m_hWnd) {
        inModal_ = false;
        if (made) ::DestroyWindow(made);
        return -1;
    }
    bool disabledOwner = owner && owner != m_hWnd && ::IsWindowEnabled(owner);
    if (disabledOwner) ::EnableWindow(owner, FALSE);
    if (!modalDone_ && !(GetStyle() & WS_VISIBLE)) ShowWindow(SW_SHOWNORMAL);
    if (g_modalHook && !modalDone_) g_modalHook(m_hWnd, g_modalContext);

    AfxRunMessageLoop([this] { return modalDone_ || !m_hWnd; });

    int result = modalDone_ ? modalResult_ : -1;
    if (disabledOwner) ::EnableWindow(owner, TRUE);
    if (owner && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
    inModal_ = false;
    if (m_hWnd) {
        // Destroyed without being hidden first: a window that draws no more is no longer visible to
        // DestroyWindow, which then skips its hide. Wine hides a window the window manager handles by waiting
        // up to two seconds for the manager's answer, serving none of the thread's messages meanwhile; without
        // a manager it waits the whole two seconds. The window leaves the screen when it is destroyed.
        ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
        ::DestroyWindow(m_hWnd);
    }
    return result;
}

void CDialog::EndDialog(int result) {
    modalResult_ = result;
    if (inModal_) {
        modalDone_ = true;
        // Not hidden here: DoModal destroys it at once, without a hide (see there).
        // Wakes the loop when the call came from outside a dispatched message.
        if (m_hWnd) PostMessage(WM_NULL);
    } else if (m_hWnd) {
        ShowWindow(SW_HIDE);
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx{this, saveAndValidate};
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hWnd) return ::IsDialogMessageW(m_hWnd, msg);
    return FALSE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    // The dialog manager turns WM_CLOSE, Escape and Enter into these.
    UINT code = HIWORD(wParam);
    if (code != BN_CLICKED && code != 0) return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK: OnOK(); return TRUE;
        case IDCANCEL: OnCancel(); return TRUE;
        default: return FALSE;
    }
}
