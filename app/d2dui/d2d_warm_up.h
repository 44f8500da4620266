#pragma once
// Direct2D's first frame in a process pays for starting its device: under Wine the graphics driver builds its
// shader programs at the first clear and the first end of a frame, about half a second each on a loaded machine.
// The main window's first paint would carry all of it while every pane waits and no message is answered. One
// small frame drawn by a thread of its own while the window is still being built makes them ahead of time: the
// targets of one factory share its device, and most of what that first frame built serves every later one.
#include <thread>

class D2DWarmUp {
public:
    D2DWarmUp() = default;
    // Waits for the frame: a program that ends at once waits here for the few draws left.
    ~D2DWarmUp();
    D2DWarmUp(const D2DWarmUp&) = delete;
    D2DWarmUp& operator=(const D2DWarmUp&) = delete;

    // Starts the frame unless it is under way already. Without the factories nothing is drawn.
    void Start();

private:
    std::thread thread_;
};
