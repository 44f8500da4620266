/*
 * Detaches this thread's input from the thread of a focused window that gives no answer in time,
 * and attaches it to a parent window's thread again.
 */
#include "app/foundation/thread_input.h"

bool PartFromUnansweringFocus(DWORD waitMs) {
    const HWND focus = ::GetFocus();
    const DWORD self = ::GetCurrentThreadId();
    const DWORD owner = focus ? ::GetWindowThreadProcessId(focus, nullptr) : 0;
    // GetFocus sees another thread's window only while the input of both is attached.
    if (!owner || owner == self) return false;
    DWORD_PTR answer = 0;
    // Sent messages are served meanwhile: the thread asked may be sending to this one.
    if (::SendMessageTimeoutW(focus, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, waitMs, &answer)) return false;
    return ::AttachThreadInput(owner, self, FALSE) != FALSE;
}

void ShareInputWithParent(HWND child) {
    if (!child || !(::GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD)) return;
    const HWND parent = ::GetParent(child);
    const DWORD self = ::GetCurrentThreadId();
    const DWORD owner = parent ? ::GetWindowThreadProcessId(parent, nullptr) : 0;
    // A thread cannot be attached to itself, so a parent of this same thread is skipped.
    if (owner && owner != self) ::AttachThreadInput(self, owner, TRUE);
}
