#pragma once
// Direct2D is drawn from several threads: the window thread, the charts' threads and the writers of pictures and
// videos. The factory is made multi-threaded, which on Windows serialises its calls; Wine's does not, and a target
// made or released on one thread while another thread draws crashes its Direct3D layer. Windows keep their
// targets from paint to paint and draw side by side; a writer, which makes its targets as it goes, draws alone:
//   Window  a window's paint; any number of them at once.
//   Alone   a drawing outside a window's paint (a writer's layer); no other drawing meanwhile.
// A thread that already holds the lock (a layer drawn inside its window's paint) takes it again at once. While it
// waits, the thread still answers what other threads send to its windows: a thread that draws and sends to it
// meanwhile is never left waiting for it in turn.
class D2DDrawingLock {
public:
    enum class Kind { Window, Alone };
    explicit D2DDrawingLock(Kind kind);
    ~D2DDrawingLock();
    D2DDrawingLock(const D2DDrawingLock&) = delete;
    D2DDrawingLock& operator=(const D2DDrawingLock&) = delete;

private:
    bool shared_ = false;
    bool taken_ = false;
};
