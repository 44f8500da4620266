#pragma once
// The main window's small decisions, kept apart from the window so that they can be checked alone: when the
// side panes follow the frames, which toolbar buttons a source allows, and when the isotherm menu offers a
// new band.
#include <windows.h>

// Frames arrive every few milliseconds; the side panes follow at most every intervalMs. True, with last moved to
// now, when this frame is due; the tick difference is unsigned, so the 49-day wrap of the tick count does no
// harm.
bool RepaintDue(DWORD now, DWORD& last, DWORD intervalMs = 100);

// A toolbar button with a source open (on) or not; a played file (file) allows no camera message, raw
// recording or alarm set-up, which only a live camera has.
bool ToolbarButtonEnabled(int id, bool on, bool file);

// The source bar's connect and disconnect buttons follow the source; the others keep their state (-1).
int SourceButtonEnabled(int id, bool on);

// The isotherm menu offers a new band only while one of the isotherms is unused.
bool IsothermMenuHasRoom(int isothermsInUse, int isothermCount);
