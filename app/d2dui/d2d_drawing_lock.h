#pragma once
// Direct2D is drawn from several threads: the window thread, the charts' threads and the writers of pictures and
// videos. The factory is made multi-threaded, which on Windows lets them draw at once; Wine's factory does not
// serialise its targets, and two threads drawing at the same time crash its Direct3D layer. So every drawing,
// from its BeginDraw to its EndDraw, holds this lock (held again by the same thread, it is taken at once).
// While it waits, the thread still answers what other threads send to its windows: a thread that draws and
// sends to it meanwhile is never left waiting for it in turn.
class D2DDrawingLock {
public:
    D2DDrawingLock();
    ~D2DDrawingLock();
    D2DDrawingLock(const D2DDrawingLock&) = delete;
    D2DDrawingLock& operator=(const D2DDrawingLock&) = delete;
};
