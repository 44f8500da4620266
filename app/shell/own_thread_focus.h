#pragma once
// The main window's focus as the system's dialog keeps it (saved when the window goes inactive, given back when it
// is active or takes the focus again), but never handed to a window of another thread. The docked charts are child
// windows of their own threads, on top of the window's children: the system's dialog gives the focus that comes to
// it to its first control, asking that control first (a message sent, and waited for), and a click beside the
// camera list's box brings the focus to it. A chart that does not answer held the window there for good; and a
// chart that had been given the focus was sent the loss of it when the window was destroyed, which held the close.
#include <windows.h>

class OwnThreadFocus {
public:
    // WM_ACTIVATE: inactive saves the focus, active gives it back. WM_SETFOCUS: the focus comes to the window itself,
    // which gives it back to the control that had it, or else keeps it (the system's dialog would give it to its first
    // control: the chart on top as likely as not).
    void OnActivate(HWND window, bool active);
    void OnSetFocus(HWND window);

private:
    void GiveBack(HWND window);

    HWND saved_ = nullptr;
};
