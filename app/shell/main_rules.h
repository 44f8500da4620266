#pragma once
// The main window's small decisions, kept apart from the window so that they can be checked alone: when the
// side panes follow the frames, which toolbar buttons a source allows, and when the isotherm menu offers a
// new band.
#include <windows.h>

// Frames arrive every few milliseconds; the side panes follow at most every intervalMs. True, with last moved to
// now, when this frame is due; the tick difference is unsigned, so the 49-day wrap of the tick count does no
// harm.
bool RepaintDue(DWORD now, DWORD& last, DWORD intervalMs = 100);

// The side panes' throttle with its trailing refresh: a frame that comes within the interval of the last refresh
// is owed one, made once the interval has passed, so that the panes always end on the frame on show (a camera
// that stops, a paused recording stepped twice quickly), still at most one refresh an interval.
class PaneRefresh {
public:
    static constexpr DWORD kNothingOwed = INFINITE;
    explicit PaneRefresh(DWORD now, DWORD intervalMs = 100) : last_(now), interval_(intervalMs) {}
    // A frame published now: true when the panes refresh now; otherwise a refresh is owed.
    bool Frame(DWORD now);
    // How long until the owed refresh is due (0: now), kNothingOwed when none is.
    DWORD OwedInMs(DWORD now) const;
    // True (and nothing is owed any more) when a refresh is owed and due now.
    bool TakeOwed(DWORD now);

private:
    DWORD last_;
    DWORD interval_;
    bool owed_ = false;
};

// A toolbar button with a source open (on) or not; a played file (file) allows no camera message, raw
// recording or alarm set-up, which only a live camera has.
bool ToolbarButtonEnabled(int id, bool on, bool file);

// The source bar's connect and disconnect buttons follow the source; the others keep their state (-1).
int SourceButtonEnabled(int id, bool on);

// The isotherm menu offers a new band only while one of the isotherms is unused.
bool IsothermMenuHasRoom(int isothermsInUse, int isothermCount);
