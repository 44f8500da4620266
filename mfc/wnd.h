#pragma once
// The window object: one C++ object per HWND, reached through a process-wide
// map, with every message of the window passing one window procedure that
// cracks it into a virtual handler. A handler that does not finish the
// message calls Default(), which gives the message being handled to the
// window's previous procedure.
#include "mfc/cstring.h"
#include "mfc/gdi.h"

#include <windows.h>

// Under Wine, Direct3D below Direct2D has deadlocked when windows of several threads (the chart windows run on
// threads of their own) draw at the same moment; there every window's WM_PAINT that may draw through it takes its
// turn on one process-wide lock (see PaintNeedsTurn). Windows draws them side by side. Re-entrant on one thread.
// A paint holds the turn across its owner's drawing callbacks, which may wait for another thread (a message sent
// to it, its end): so a thread waiting for its turn still handles the messages sent to it, and waits at most
// limitMs. A WM_PAINT that does not get its turn leaves the window invalid and is painted again later.
class PaintTurn {
public:
    static constexpr DWORD kPaintWaitMs = 2000;
    explicit PaintTurn(DWORD limitMs = kPaintWaitMs);
    ~PaintTurn();
    PaintTurn(const PaintTurn&) = delete;
    PaintTurn& operator=(const PaintTurn&) = delete;
    // True when this thread may draw now (always on Windows).
    bool Granted() const { return granted_; }

private:
    bool held_ = false;
    bool granted_ = false;
};

class CWnd {
public:
    CWnd() = default;
    // A window that still exists is destroyed; one its parent already
    // destroyed has m_hWnd cleared and is left alone.
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object of a window made or subclassed by this layer, else null.
    static CWnd* FromHandlePermanent(HWND window);
    // As above; for a foreign window a wrapper owned by the calling thread
    // (kept until the thread ends), so that it is never null for a window.
    static CWnd* FromHandle(HWND window);

    // Creation. A null class name means the layer's own plain class.
    virtual BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
    BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id);
    virtual BOOL DestroyWindow();
    // Routes an existing window through this object; its procedure becomes Default().
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Message hooks.
    // Called by the message loops for a message of this window or one of its
    // children, from the target window up to the top level; TRUE eats it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // After WM_NCDESTROY, with the object already unmapped and m_hWnd cleared; may delete this.
    virtual void PostNcDestroy() {}
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Messages the switch of WindowProc does not crack; true with result set handles one.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A notification the parent received about this child (WM_COMMAND, WM_NOTIFY,
    // WM_CTLCOLOR*); true answers it with result and the parent never sees it.
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The reflected forms most children want: a brush for WM_CTLCOLOR* (null:
    // not handled) and a WM_COMMAND notification code (TRUE: handled).
    virtual HBRUSH CtlColor(CDC* dc, UINT ctlColor) { return nullptr; }
    virtual BOOL OnReflectedCommand(UINT code) { return FALSE; }
    // The previous procedure with the message being handled now.
    LRESULT Default();

    // Handlers. The base bodies do default processing.
    virtual int OnCreate(CREATESTRUCTW* cs);
    virtual void OnPaint();
    // Whether this window's next WM_PAINT must take its turn (see PaintTurn): true unless the window says that its
    // paint does nothing the turn guards against.
    virtual bool PaintNeedsTurn() const { return true; }
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnMouseHover(UINT flags, CPoint point);
    virtual void OnMouseLeave();
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    // The delta is signed; the point is in screen coordinates.
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    virtual void OnCaptureChanged(CWnd* window);
    virtual int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    virtual void OnSetFocus(CWnd* oldWindow);
    virtual void OnKillFocus(CWnd* newWindow);
    virtual void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    virtual void OnClose();
    virtual void OnDestroy();
    virtual void OnNcDestroy();

    // Thin calls on the handle.
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return ::RedrawWindow(m_hWnd, rect, region, flags);
    }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
    }
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    void MoveWindow(LPCRECT r, BOOL repaint = TRUE) {
        ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
    }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    // Sets the text only when it differs, so that an unchanged caption causes no repaint.
    void SetWindowText(const wchar_t* text);
    CString GetWindowText() const;
    void GetWindowText(CString& text) const { text = GetWindowText(); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
    LRESULT SendMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(m_hWnd, m, w, l); }
    BOOL PostMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageW(m_hWnd, m, w, l); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    // Over the owner (or parent) window; without one, over the work area of the nearest monitor.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, (WPARAM)font, redraw); }
    BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }

protected:
    // The procedure Default() calls: the class's or the subclassed window's previous one.
    WNDPROC m_pfnSuper = ::DefWindowProcW;

    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend class CDialog;
    void Attach(HWND window);
    void DetachFromMap();
};

// The single window procedure of every window this layer made or subclassed.
LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The layer's window classes: a plain one for CWnd::CreateEx and the view class
// of CStatic (double clicks, an arrow cursor, no background brush).
const wchar_t* AfxPlainWindowClass();
const wchar_t* AfxViewWindowClass();

// The PreTranslateMessage walk from msg->hwnd up through its parents to the top-level window.
BOOL AfxPreTranslateMessage(MSG* msg);
// One message from the queue (waiting for it), passed through the walk and
// dispatched. FALSE on WM_QUIT, which is posted again for an outer loop.
BOOL AfxPumpMessage();
// The wrappers FromHandle made for this thread's foreign windows are freed when its message loop runs out of
// messages (not while a handler of this thread is running: a modal loop inside one does not free them); a
// pointer FromHandle returned is good until then. Every loop of this layer waits for its next message here.
void AfxFreeTemporaryWindows();
BOOL AfxIdleThenGetMessage(MSG* msg);
// How many such wrappers this thread holds now.
size_t AfxTemporaryWindowCount();
// Runs the walk-and-dispatch loop until done() is true after a message, or a WM_QUIT arrives (posted again).
template <class Done>
void AfxRunMessageLoop(Done done) {
    while (!done()) {
        if (!AfxPumpMessage()) return;
    }
}
// Dispatches this thread's messages for about the given time (tests, waits).
void AfxPumpFor(DWORD milliseconds);

// The process's main window (the application sets it), and the module the resources are taken from.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* window);
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
HINSTANCE AfxGetInstanceHandle();
