#pragma once
// The main window's focus as the system's dialog keeps it (saved when the window goes inactive, given back when it
// is active or takes the focus again), but never handed to a window of another thread. The docked charts are child
// windows of their own threads, on top of the window's children: the system's dialog gives the focus that comes to
// it to its first control, asking that control first (a message sent, and waited for), and a click beside the
// camera list's box brings the focus to it. A chart that does not answer held the window there for good; and a
// chart that had been given the focus was sent the loss of it when the window was destroyed, which held the close.
#include <windows.h>

// What the system's dialog does with a key for the window (IsDialogMessage), less what would wait for another thread:
// it asks controls about the key (WM_GETDLGCODE, sent and waited for), every child of the window for a character that
// its focus does not take (a mnemonic), and the control it moves the focus to for a Tab or an arrow; the docked charts
// are among the window's children. Here a key goes to the window that has the focus, unless that window leaves Tab
// to the dialog: then Tab moves the focus to the next (Shift: the previous) control of this thread that takes it.
// The main window has no mnemonics and no groups to move in with arrows. Whether the key was used up (true) or is
// still to be dispatched (false).
bool OwnThreadDialogKey(HWND window, MSG* msg);

// A press on a window of this thread may move the focus (the system's controls take it at a press), which a docked
// chart's edit box may hold: when the window of another thread that holds it does not answer within a tenth of a
// second, this thread's input is parted from that thread's first (thread_input.h), so that the press is never held
// by it. Whether it was parted.
bool PartFocusBeforePress(const MSG& msg);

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
