#pragma once
// A child window of another thread (a docked chart) shares its input with its parent's thread: one focus for both.
// Moving that focus sends the loss of it to the window that has it and waits for that window's thread; a thread
// that does not answer (busy, hung) then holds whoever moves the focus, the main window's thread among them.
#include <windows.h>

// Before this thread moves the focus (a click, a key, an activation): when the focus lies in a window of another
// thread that does not answer within waitMs, that thread's input is parted from this thread's, so the focus moves
// at once. True when it was parted.
bool PartFromUnansweringFocus(DWORD waitMs);

// Before a child window of this thread takes the focus itself (an edit box opened): its input is shared with its
// parent's thread again, as the system set it up, in case it was parted.
void ShareInputWithParent(HWND child);
