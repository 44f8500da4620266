#include "app/shell/own_thread_focus.h"

#include "app/foundation/thread_input.h"

namespace {

bool OwnChild(HWND window, HWND child) {
    return child && ::IsChild(window, child) &&
           ::GetWindowThreadProcessId(child, nullptr) == ::GetCurrentThreadId();
}

}  // namespace

bool OwnThreadDialogKey(HWND window, MSG* msg) {
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_TAB) return false;
    const HWND focus = ::GetFocus();
    if (focus != window && !OwnChild(window, focus)) return false;
    // The focus's own question, on this thread.
    if (::SendMessageW(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) &
        (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return false;
    const BOOL previous = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const HWND from = focus == window ? nullptr : focus;
    HWND next = ::GetNextDlgTabItem(window, from, previous);
    // Round the tab order once at most, past the windows of other threads.
    for (HWND first = next; next && !OwnChild(window, next);) {
        next = ::GetNextDlgTabItem(window, next, previous);
        if (next == first) next = nullptr;
    }
    if (!next || next == focus) return true;
    // As the dialog's own move does, but without its look for a default button by control id, which a chart's
    // window may share.
    ::SetFocus(next);
    if (::SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessageW(next, EM_SETSEL, 0, -1);
    return true;
}

bool PartFocusBeforePress(const MSG& msg) {
    switch (msg.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
            return PartFromUnansweringFocus(100);
        default:
            return false;
    }
}

void OwnThreadFocus::OnActivate(HWND window, bool active) {
    if (!active) {
        const HWND focus = ::GetFocus();
        // A chart's window that had the focus is not saved: giving it back would wait for the chart's thread.
        saved_ = OwnChild(window, focus) ? focus : nullptr;
        return;
    }
    GiveBack(window);
}

void OwnThreadFocus::OnSetFocus(HWND window) { GiveBack(window); }

void OwnThreadFocus::GiveBack(HWND window) {
    const HWND saved = saved_;
    saved_ = nullptr;
    if (::IsIconic(window) || !OwnChild(window, saved)) return;
    ::SetFocus(saved);
}
