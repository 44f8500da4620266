#pragma once
// The main window's small decisions, kept apart from the window so that they can be checked alone: when the
// side panes follow the frames, which toolbar buttons a source allows, and when the isotherm menu offers a
// new band.
#include <windows.h>

#include <cstddef>
#include <functional>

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

// The paints a busy thread forces for its panes while frames come. Frames invalidate the image view faster than
// a loaded thread paints, and the system hands its paints to the panes before the image view, so once the image
// view has gone too long without one, forced paints go round the other panes that wait. The image view comes
// back between each two of them: it then waits for one other pane's paint, never for the whole round (a round
// of slow paints kept a ROI the operator had just drawn off the screen for seconds).
struct ForcedPaintRound {
    bool going = false;
    // The other pane looked at next, and whether the last forced paint was the image view's.
    size_t next = 0;
    bool viewLast = false;
};

// The pane to paint now: 0 the image view, i + 1 the other pane i, -1 none. viewOverdue: the image view waits
// for a paint and has gone too long without one; waits(i): the other pane i waits for a paint.
int NextForcedPaint(ForcedPaintRound& round, bool viewOverdue, size_t others, const std::function<bool(size_t)>& waits);

// A toolbar button with a source open (on) or not; a played file (file) allows no camera message, raw
// recording or alarm set-up, which only a live camera has.
bool ToolbarButtonEnabled(int id, bool on, bool file);

// The source bar's connect and disconnect buttons follow the source; the others keep their state (-1).
int SourceButtonEnabled(int id, bool on);

// The isotherm menu offers a new band only while one of the isotherms is unused.
bool IsothermMenuHasRoom(int isothermsInUse, int isothermCount);
