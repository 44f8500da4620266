/*
 * Binds window handles to CWnd objects and routes messages between them. AfxWndProc finds the
 * object in a process-wide map, offers notifications to the child's object first, then calls
 * WindowProc, which picks a handler; base handlers fall back to Default(), which replays the
 * message to the window's previous procedure. A window joins the map through CreateEx or
 * SubclassWindow and leaves it at WM_NCDESTROY, on unsubclassing or in the destructor. Other
 * handles get per-thread temporary wrappers, freed when the queue runs empty outside any handler.
 */
#include "mfc/wnd.h"

#include "mfc/win_app.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// HWND -> object, for every thread: chart windows live on UI threads of their own.
struct WindowMap {
    // Guards the map alone. The object found is used after the lock is released, so its lifetime
    // is the business of the thread that owns the window.
    SRWLOCK lock = SRWLOCK_INIT;
    std::unordered_map<HWND, CWnd*> objects;

    CWnd* Find(HWND h) {
        AcquireSRWLockShared(&lock);
        auto it = objects.find(h);
        CWnd* found = it == objects.end() ? nullptr : it->second;
        ReleaseSRWLockShared(&lock);
        return found;
    }
    void Set(HWND h, CWnd* w) {
        AcquireSRWLockExclusive(&lock);
        objects[h] = w;
        ReleaseSRWLockExclusive(&lock);
    }
    void Remove(HWND h, CWnd* w) {
        AcquireSRWLockExclusive(&lock);
        auto it = objects.find(h);
        // The system reuses handles, so an entry that by now belongs to another object is left
        // alone.
        if (it != objects.end() && it->second == w) objects.erase(it);
        ReleaseSRWLockExclusive(&lock);
    }
};

WindowMap& Map() {
    static WindowMap map;
    return map;
}

// The message a handler is working on; Default() replays it. One per thread,
// saved and restored around nested sends.
struct CurrentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Stays 0 until Default() runs, and is then what handlers without a result of their own
    // answer.
    LRESULT defaultResult = 0;
};

thread_local CurrentMessage* t_current = nullptr;
// The object whose window CreateEx is making, until its first message attaches it.
thread_local CWnd* t_creating = nullptr;

// A wrapper for a window this layer does not own; it must never destroy it.
class CTempWnd : public CWnd {
public:
    // Runs before the base destructor, which then sees no handle and neither destroys the window
    // nor looks in the map.
    ~CTempWnd() override { m_hWnd = nullptr; }
};

using TemporaryMap = std::unordered_map<HWND, std::unique_ptr<CTempWnd>>;

// A thread's wrappers go when the thread ends, through a fiber-local slot's callback, which the loader runs first
// at thread exit. A thread_local map does not work with the static runtime: it frees the thread's emulated TLS
// block before it runs the thread_local destructors, so the map's destructor ran on freed memory and wrote zeros
// into the heap's free lists; a later allocation then faulted inside the heap lock, in a window procedure whose
// exception Wine swallows, and the lock stayed held by a thread that had ended.
thread_local TemporaryMap* t_temporary = nullptr;

void WINAPI FreeTemporaryMap(void* map) {
    delete static_cast<TemporaryMap*>(map);
    t_temporary = nullptr;
}

TemporaryMap& Temporaries() {
    // One slot serves the process; each thread keeps its own map pointer in it, and the callback
    // receives that pointer.
    static const DWORD slot = FlsAlloc(FreeTemporaryMap);
    if (!t_temporary) {
        t_temporary = new TemporaryMap;
        // Without a slot the map outlives its thread: a leak, never a fault.
        if (slot != FLS_OUT_OF_INDEXES) FlsSetValue(slot, t_temporary);
    }
    return *t_temporary;
}

// The colour messages are consecutive, so subtracting the first gives the control kind:
// WM_CTLCOLORSTATIC is 0x138 - 0x132 = 6, which is CTLCOLOR_STATIC.
bool IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// The parent's notification goes to the child's object first.
bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    HWND child = nullptr;
    // A zero lParam means a menu item or accelerator, which has no control to ask.
    if (message == WM_COMMAND && lParam != 0)
        child = reinterpret_cast<HWND>(lParam);
    else if (message == WM_NOTIFY && lParam != 0)
        child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    else if (IsCtlColor(message))
        child = reinterpret_cast<HWND>(lParam);
    if (!child) return false;
    // Only a permanent object can have handlers of its own. When it answers true, the parent's
    // WindowProc never sees the message.
    CWnd* object = CWnd::FromHandlePermanent(child);
    return object && object->OnChildNotify(message, wParam, lParam, result);
}

HINSTANCE g_resources = nullptr;
CWnd* g_mainWindow = nullptr;

const wchar_t* RegisterLayerClass(const wchar_t* name, HBRUSH background) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // Without this style the windows would get no WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    // CreateEx recognises a class of this layer by this procedure.
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    return name;
}

}  // namespace

const wchar_t* AfxPlainWindowClass() {
    // The system colour index plus one is the Win32 way to name a background brush. The static
    // registers the class once, on first use.
    static const wchar_t* name = RegisterLayerClass(L"HalvexWnd", reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return name;
}

const wchar_t* AfxViewWindowClass() {
    // With no background brush the default erase paints nothing, so the view's own painting has to
    // cover its whole area.
    static const wchar_t* name = RegisterLayerClass(L"HalvexView", nullptr);
    return name;
}

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (!object && t_creating) {
        // Cleared at once, so that windows created by this object's own creation handlers are not
        // attached to it too.
        object = std::exchange(t_creating, nullptr);
        object->Attach(window);
    }
    if (!object) return DefWindowProcW(window, message, wParam, lParam);

    CurrentMessage current{window, message, wParam, lParam};
    // current lives on this stack frame. A message sent from inside a handler puts its own on top
    // and restores this one before returning.
    CurrentMessage* outer = std::exchange(t_current, &current);
    LRESULT result = 0;
    if (!ReflectToChild(message, wParam, lParam, &result)) result = object->WindowProc(message, wParam, lParam);
    t_current = outer;

    if (message == WM_NCDESTROY) {
        // The object may delete itself in PostNcDestroy: it is not touched afterwards.
        object->DetachFromMap();
        object->m_hWnd = nullptr;
        object->m_pfnSuper = ::DefWindowProcW;
        object->PostNcDestroy();
    }
    return result;
}

CWnd::~CWnd() {
    // The derived parts are already gone here, so messages sent during this call reach the base
    // handlers only. A class that needs its own OnDestroy must destroy the window in its own
    // destructor.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
    // Does nothing after a normal destruction, which cleared m_hWnd. If DestroyWindow failed, as
    // it does from another thread, the map must still not keep a pointer to this object.
    DetachFromMap();
}

CWnd* CWnd::FromHandlePermanent(HWND window) { return window ? Map().Find(window) : nullptr; }

void AfxFreeTemporaryWindows() {
    // A handler further up this thread's stack (a modal loop run from it) may still hold one of them.
    if (t_current || !t_temporary) return;
    t_temporary->clear();
}

size_t AfxTemporaryWindowCount() { return t_temporary ? t_temporary->size() : 0; }

// Answers like GetMessageW: 0 for WM_QUIT with the exit code in msg->wParam, -1 for an error,
// nonzero otherwise.
BOOL AfxIdleThenGetMessage(MSG* msg) {
    // The look that finds a message takes it: under Wine every look at the queue is a round trip to its server,
    // and a busy window thread takes a few hundred messages a second.
    if (PeekMessageW(msg, nullptr, 0, 0, PM_REMOVE)) return msg->message != WM_QUIT;
    // The queue is empty and the thread is about to sleep, so wrappers handed out earlier can go.
    AfxFreeTemporaryWindows();
    return GetMessageW(msg, nullptr, 0, 0);
}

// Gives the permanent object if there is one, otherwise a wrapper owned by this thread. A wrapper
// lasts only until the thread next goes idle, so callers must not store the pointer.
CWnd* CWnd::FromHandle(HWND window) {
    if (!window) return nullptr;
    if (CWnd* object = FromHandlePermanent(window)) return object;
    // The map holds pointers, so a wrapper's address stays the same when the map grows; asking
    // twice for one handle gives the same object until the next cleanup.
    auto& slot = Temporaries()[window];
    if (!slot) slot = std::make_unique<CTempWnd>();
    slot->m_hWnd = window;
    return slot.get();
}

// Sets up the lookup only. Messages arrive here only if the window's procedure is AfxWndProc, by
// its class or through SubclassWindow.
void CWnd::Attach(HWND window) {
    m_hWnd = window;
    Map().Set(window, this);
}

void CWnd::DetachFromMap() {
    // Leaves m_hWnd set; callers clear it afterwards, since it is the key used here.
    if (m_hWnd) Map().Remove(m_hWnd, this);
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param) {
    if (m_hWnd) return FALSE;
    const wchar_t* cls = className ? className : AfxPlainWindowClass();
    HWND parentWindow = parent ? parent->m_hWnd : nullptr;
    // This argument is the control id for a child but a menu handle for a top-level window, where
    // an id would be taken for a menu.
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // Looks among the program's own classes, then the system's. The answer decides whether
    // AfxWndProc will see the creation messages.
    bool ours = (GetClassInfoExW(AfxGetInstanceHandle(), cls, &wc) || GetClassInfoExW(nullptr, cls, &wc)) &&
                wc.lpfnWndProc == AfxWndProc;
    int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (ours) {
        t_creating = this;
        HWND made = CreateWindowExW(exStyle, cls, windowName, style, x, y, w, h, parentWindow, menu,
                                    AfxGetInstanceHandle(), param);
        // Creation can fail before any message arrives; a pointer left here would be attached to
        // the next unrelated window on this thread.
        t_creating = nullptr;
        // The null test comes first: a failed creation can pass through WM_NCDESTROY, where the
        // object may have deleted itself.
        return made != nullptr && m_hWnd == made;
    }
    // A system class: it misses its creation messages and is routed through us from then on.
    HWND made =
        CreateWindowExW(exStyle, cls, windowName, style, x, y, w, h, parentWindow, menu, AfxGetInstanceHandle(), param);
    if (!made) return FALSE;
    return SubclassWindow(made);
}

BOOL CWnd::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    // WM_NCDESTROY arrives inside this call and may delete the object, so nothing touches a member
    // afterwards.
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::SubclassWindow(HWND window) {
    // One window per object and one object per window; a null handle, such as a dialog item that
    // was not found, is refused as well.
    if (m_hWnd || !window || FromHandlePermanent(window)) return FALSE;
    // Attached before the procedure is swapped, so that the first message through AfxWndProc finds
    // the object.
    Attach(window);
    auto previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // Default() calls this procedure. Storing AfxWndProc itself would send each defaulted message
    // round in a circle.
    if (previous && previous != &AfxWndProc) m_pfnSuper = previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id))) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    // The old procedure goes back before m_pfnSuper is reset, and the handle is cleared last
    // because the map removal needs it.
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = ::DefWindowProcW;
    DetachFromMap();
    return std::exchange(m_hWnd, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Replays the message as it arrived, so changed handler arguments have no effect. It takes the
// thread's innermost message, so call it from a handler of this same window; outside any message
// it returns 0.
LRESULT CWnd::Default() {
    CurrentMessage* current = t_current;
    if (!current) return 0;
    current->defaultResult =
        CallWindowProcW(m_pfnSuper, current->hwnd, current->message, current->wParam, current->lParam);
    return current->defaultResult;
}

bool CWnd::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

// True means answered here. A null brush or an unhandled command lets the parent handle the
// message as usual; WM_NOTIFY is left entirely to overrides.
bool CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (IsCtlColor(message)) {
        CDC dc(reinterpret_cast<HDC>(wParam));
        HBRUSH brush = CtlColor(&dc, message - WM_CTLCOLORMSGBOX);
        if (!brush) return false;
        *result = reinterpret_cast<LRESULT>(brush);
        return true;
    }
    if (message == WM_COMMAND && OnReflectedCommand(HIWORD(wParam))) {
        *result = 0;
        return true;
    }
    return false;
}

namespace {

// A mutex, not a critical section: it can be waited for together with this thread's sent messages.
HANDLE PaintTurnLock() {
    static HANDLE lock = [] {
        // Only Wine's ntdll exports this function. Elsewhere the lock stays null and painting
        // takes no turns.
        const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
        // Never closed: windows may still paint while the process ends.
        return wine ? CreateMutexW(nullptr, FALSE, nullptr) : static_cast<HANDLE>(nullptr);
    }();
    return lock;
}

}  // namespace

// Waits up to limitMs for the right to paint. The mutex may be taken again by the thread that
// holds it, so a nested paint does not block on itself.
PaintTurn::PaintTurn(DWORD limitMs) {
    HANDLE lock = PaintTurnLock();
    if (!lock) {
        granted_ = true;
        return;
    }
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        const ULONGLONG waited = GetTickCount64() - start;
        // Time spent on sent messages counts against the limit: with 50 ms allowed and 30 gone, 20
        // remain. Once past it the wait is 0, one last try, where a plain subtraction would wrap
        // to a huge value.
        const DWORD left = waited >= limitMs ? 0 : static_cast<DWORD>(limitMs - waited);
        const DWORD r = MsgWaitForMultipleObjectsEx(1, &lock, left, QS_SENDMESSAGE, 0);
        // An abandoned mutex belongs to this thread as well, so it counts as held and must be
        // released.
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) {
            held_ = granted_ = true;
            return;
        }
        // A timeout or failed wait ends here without the mutex; one above WAIT_OBJECT_0 means a
        // sent message is pending.
        if (r != WAIT_OBJECT_0 + 1) return;
        // The holder may be waiting for exactly this message.
        MSG msg;
        // Peeking delivers the pending sent messages as a side effect; posted ones stay queued.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

PaintTurn::~PaintTurn() {
    // Tests held_ because a turn granted without a lock has nothing to release. A mutex belongs to
    // its thread, so a turn must end on the thread that took it.
    if (held_) ReleaseMutex(PaintTurnLock());
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handlers without a result of their own answer what Default() answered, if they called it.
    auto defaulted = [] { return t_current ? t_current->defaultResult : 0; };
    switch (message) {
        case WM_CREATE: return OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
        case WM_PAINT: {
            if (!PaintNeedsTurn()) {
                OnPaint();
                return defaulted();
            }
            // Held to the end of this block, so the turn covers the whole of OnPaint.
            PaintTurn turn;
            // Not validated: the paint comes again once this thread has been back to its queue.
            if (!turn.Granted()) return 0;
            OnPaint();
            return defaulted();
        }
        case WM_ERASEBKGND: {
            CDC dc(reinterpret_cast<HDC>(wParam));
            return OnEraseBkgnd(&dc);
        }
        case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return defaulted();
        case WM_MOVE:
            // Positions can be negative on a desktop with several monitors: 0xFFF6 has to read as
            // -10, not 65526.
            OnMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return defaulted();
        case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), CPoint(lParam)); return defaulted();
        case WM_MOUSEHOVER: OnMouseHover(static_cast<UINT>(wParam), CPoint(lParam)); return defaulted();
        case WM_MOUSELEAVE: OnMouseLeave(); return defaulted();
        case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), CPoint(lParam)); return defaulted();
        case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), CPoint(lParam)); return defaulted();
        case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), CPoint(lParam)); return defaulted();
        case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), CPoint(lParam)); return defaulted();
        case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(wParam), CPoint(lParam)); return defaulted();
        case WM_MOUSEWHEEL:
            // The delta is signed, and the point is in screen coordinates, unlike that of the
            // button messages.
            return OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), CPoint(lParam));
        case WM_SETCURSOR:
            // The window arguments of this and later handlers may be temporary wrappers, good for
            // the length of the call.
            return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); return defaulted();
        case WM_MOUSEACTIVATE:
            return OnMouseActivate(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
            return defaulted();
        case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return defaulted();
        case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return defaulted();
        case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return defaulted();
        case WM_CHAR: OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return defaulted();
        case WM_TIMER: OnTimer(wParam); return defaulted();
        case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return defaulted();
        case WM_COMMAND:
            // Reached only when the sending control's object declined the message.
            if (OnCommand(wParam, lParam)) return 0;
            return Default();
        case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return defaulted();
        case WM_CLOSE: OnClose(); return defaulted();
        case WM_DESTROY: OnDestroy(); return defaulted();
        case WM_NCDESTROY: OnNcDestroy(); return defaulted();
        default: break;
    }
    if (IsCtlColor(message)) {
        CDC dc(reinterpret_cast<HDC>(wParam));
        return reinterpret_cast<LRESULT>(
            OnCtlColor(&dc, FromHandle(reinterpret_cast<HWND>(lParam)), message - WM_CTLCOLORMSGBOX));
    }
    LRESULT result = 0;
    // Sees only messages without a case above; an override here cannot catch, for example,
    // WM_TIMER.
    if (OnMessage(message, wParam, lParam, result)) return result;
    return Default();
}

int CWnd::OnCreate(CREATESTRUCTW*) { return static_cast<int>(Default()); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
// Returns FALSE rather than calling Default(), because WindowProc does that itself; doing both
// would run the default twice.
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }

// A RECT is laid out as two points, so a count of 2 converts both corners.
void CWnd::ClientToScreen(LPRECT r) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(r), 2); }

void CWnd::ScreenToClient(LPRECT r) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2); }

void CWnd::SetWindowText(const wchar_t* text) {
    // Skipping an unchanged text spares the window a WM_SETTEXT and the repaint it can cause.
    if (GetWindowText() == CString(text)) return;
    ::SetWindowTextW(m_hWnd, text ? text : L"");
}

CString CWnd::GetWindowText() const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    int got = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    // The reported length can be larger than the text, so the string is built from the count
    // actually copied.
    return CString(buffer.data(), got);
}

namespace {
BOOL ModifyLong(HWND window, int index, DWORD remove, DWORD add, UINT flags) {
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(window, index));
    // Bits are removed before others are added, so a bit in both ends up set: 0x6 with remove 0x2
    // and add 0x1 gives 0x5. An unchanged style returns FALSE and touches nothing.
    DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    ::SetWindowLongPtrW(window, index, changed);
    // Windows caches the frame, so a border or caption change shows only after a call with
    // SWP_FRAMECHANGED in flags; size, place and order stay put.
    if (flags)
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    bool child = (GetStyle() & WS_CHILD) != 0;
    HWND owner =
        alternateOwner ? alternateOwner->m_hWnd : (child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    CRect self;
    GetWindowRect(&self);
    CRect area;
    // A child is placed in its parent's client coordinates; a top-level window in screen
    // coordinates, within the work area that leaves out the taskbar.
    if (child && owner) {
        ::GetClientRect(owner, &area);
    } else {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
        area = info.rcWork;
    }
    CRect centre = area;
    // A hidden or minimised owner has no useful place on screen, so the window is then centred on
    // the work area.
    if (owner && !child && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &centre);
    // With an owner at 1700, 200 wide, and a window 400 wide, x is 1600; on an area ending at 1920
    // the check below pulls it back to 1520.
    int x = centre.left + (centre.Width() - self.Width()) / 2;
    int y = centre.top + (centre.Height() - self.Height()) / 2;
    // Keep the whole window on the area when it fits.
    if (x + self.Width() > area.right) x = area.right - self.Width();
    if (y + self.Height() > area.bottom) y = area.bottom - self.Height();
    // Left and top are corrected last, so a window larger than the area keeps its top left corner
    // and caption visible.
    if (x < area.left) x = area.left;
    if (y < area.top) y = area.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL AfxPreTranslateMessage(MSG* msg) {
    // Asks the target window's object first, then each parent up to the first window that is not a
    // child; owners are not asked. A message without a window skips the walk.
    for (HWND h = msg->hwnd; h;) {
        CWnd* object = CWnd::FromHandlePermanent(h);
        if (object && object->PreTranslateMessage(msg)) return TRUE;
        if (!(::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) break;
        h = ::GetParent(h);
    }
    return FALSE;
}

namespace {
void DispatchOne(MSG& msg) {
    // An eaten message is not translated either, so a swallowed key press produces no WM_CHAR.
    if (AfxPreTranslateMessage(&msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}
}  // namespace

BOOL AfxPumpMessage() {
    MSG msg;
    BOOL got = AfxIdleThenGetMessage(&msg);
    if (got == 0) {
        // This loop took the WM_QUIT out of the queue; posting it again lets the outer loops end
        // too.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return FALSE;
    }
    if (got == -1) return FALSE;
    DispatchOne(msg);
    return TRUE;
}

void AfxPumpFor(DWORD milliseconds) {
    ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        MSG msg;
        // The time is looked at after every message: a window invalidated faster than it paints never lets the
        // queue run empty.
        while (GetTickCount64() < end && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Same as in AfxPumpMessage: the quit has to reach the loop that called this one.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            DispatchOne(msg);
        }
        ULONGLONG now = GetTickCount64();
        if (now >= end) return;
        // Sleeps for the remaining time at most; now is below end, so the difference is positive.
        // MWMO_INPUTAVAILABLE also wakes for input that an earlier peek already saw, which would
        // otherwise lie waiting.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

CWnd* AfxGetMainWnd() {
    // The application's own main window first; a program or test without one sets it here.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) return app->m_pMainWnd;
    return g_mainWindow;
}
void AfxSetMainWnd(CWnd* window) { g_mainWindow = window; }
// A null name gives the module of the running executable, even when called from code in a DLL.
HINSTANCE AfxGetInstanceHandle() { return GetModuleHandleW(nullptr); }
// Until a resource module is set, resources come from the executable; setting null returns to
// that.
HINSTANCE AfxGetResourceHandle() { return g_resources ? g_resources : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE module) { g_resources = module; }
