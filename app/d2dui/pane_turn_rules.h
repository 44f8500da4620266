#pragma once
// Which pane of a busy window thread is painted now, while frames come. Frames invalidate the image view faster
// than a loaded thread paints, and the system hands its paints to the windows in their order: a pane after the
// image view (the tool column under it) waits for as long as the image view is invalidated again before the
// thread looks for a paint, and a pane before it delays it. So the thread forces the paints itself: the image
// view's once it has gone too long without one, and any other pane's once its paint has waited too long, the
// image view between each two of them (it then waits for one other pane's paint, never for a whole round of slow
// paints, which kept a ROI the operator had just drawn off the screen for seconds).
#include <windows.h>

#include <cstddef>
#include <functional>

struct ForcedPaintRound {
    // The other pane looked at next, and whether the last forced paint was the image view's.
    size_t next = 0;
    bool viewLast = false;
};

// The pane to paint now: 0 the image view, i + 1 the other pane i, -1 none. viewOverdue: the image view waits
// for a paint and has gone too long without one; waits(i): the other pane i has waited too long for its paint.
int NextForcedPaint(ForcedPaintRound& round, bool viewOverdue, size_t others, const std::function<bool(size_t)>& waits);

// How long a pane's paint has waited, from the looks taken at the frames' notices: from the first look that found
// it waiting, until a look finds it painted.
class PaintWait {
public:
    // A look at now: whether the pane waits for its paint; true when it has waited longer than limitMs.
    bool Look(bool waiting, DWORD now, DWORD limitMs) {
        if (!waiting) {
            waiting_ = false;
            return false;
        }
        if (!waiting_) since_ = now;
        waiting_ = true;
        return static_cast<DWORD>(now - since_) > limitMs;
    }

private:
    bool waiting_ = false;
    DWORD since_ = 0;
};
