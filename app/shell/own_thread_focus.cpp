#include "app/shell/own_thread_focus.h"

namespace {

bool OwnChild(HWND window, HWND child) {
    return child && ::IsChild(window, child) &&
           ::GetWindowThreadProcessId(child, nullptr) == ::GetCurrentThreadId();
}

}  // namespace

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
