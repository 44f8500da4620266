#pragma once
// Direct2D is drawn from several threads: the window thread, the charts' threads and the writers of pictures and
// videos. The factory is made multi-threaded, which on Windows serialises its calls; Wine's does not, and a target
// made or released on one thread while another thread draws crashes its Direct3D layer. Windows keep their
// targets from paint to paint and draw side by side; a target is made, and a writer draws, alone:
//   Window  a window's paint; any number of them at once.
//   Alone   making or dropping a target, or a drawing outside a window's paint (a writer's layer); no other
//           drawing meanwhile.
// A thread that holds the lock already takes it again at once: a window's paint inside another, anything inside
// an Alone. An Alone asked for inside a window's paint cannot be had by raising the paint's share (two paints
// doing so would wait for each other): the paint's share is given back, the Alone waited for and taken, and when
// it ends the share is waited for and taken again. Whatever else draws meanwhile, the paint's own targets are
// untouched, and nothing of it is drawn between its calls.
// While it waits, the thread still answers what other threads send to its windows: a thread that draws and sends
// to it meanwhile is never left waiting for it in turn. A drawing done by such a message takes the lock as any
// other: the thread holds nothing while it waits. Threads take the lock in the order they asked for it (but not
// for long behind one that may be waiting on them): a writer drawing layer after layer never shuts the windows out.
// A wait of over a second says in the log who holds the lock.
// Since a thread serves what is sent to it while it waits, a resize or a paint of its own window may come in
// meanwhile. So a paint does not wait with its picture's rows or targets in hand where it can help it (a chart
// brings its kept layers up to date before it paints), and a paint that comes into its own window's paint is put
// off until that one has ended (D2DUICore::PaintFrame): what the outer paint holds stays as it was.
#include <cstddef>

class D2DDrawingLock {
public:
    enum class Kind { Window, Alone };
    explicit D2DDrawingLock(Kind kind);
    ~D2DDrawingLock();
    D2DDrawingLock(const D2DDrawingLock&) = delete;
    D2DDrawingLock& operator=(const D2DDrawingLock&) = delete;
    // How many threads wait for the lock now (tests).
    static size_t Waiting();

private:
    enum class Step { Nothing, Took, ShareGivenBack };
    Step step_ = Step::Nothing;
};
