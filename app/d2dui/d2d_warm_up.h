#pragma once
// Direct2D's first frame in a process pays for starting its device: under Wine the graphics driver builds its
// shader programs at the first clear and the first end of a frame, about half a second each on a loaded machine.
// The main window's first paint would carry all of it while every pane waits and no message is answered. One
// small frame drawn by a thread of its own while the program is still starting makes them ahead of time: the
// targets of one factory share its device, and most of what that first frame built serves every later one.
// Wine's Direct2D does not take two threads drawing on that device at once (pixels of one target land in
// another, or the process faults): the frame must be over before any other thread draws.
#include <thread>

class D2DWarmUp {
public:
    D2DWarmUp() = default;
    // Finishes the frame.
    ~D2DWarmUp();
    D2DWarmUp(const D2DWarmUp&) = delete;
    D2DWarmUp& operator=(const D2DWarmUp&) = delete;

    // Starts the frame unless it is under way already. Without the factories nothing is drawn.
    void Start();
    // Returns once the frame is over. Nothing else may draw before then.
    void Finish();

private:
    std::thread thread_;
};
