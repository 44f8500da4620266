#pragma once
// Wakes the threads that wait for a new frame. Each waiter lists an auto-reset event of its own and waits on it
// beside its stop events; the stream thread sets every listed event as it publishes a frame. A waiter sleeps
// while the picture stands (a paused recording, a stopped camera), where a wait that looked every millisecond
// kept a dozen alarm jobs waking a thousand times a second.
#include <windows.h>

#include "app/foundation/lock.h"

#include <vector>

class FrameBell {
public:
    // Listed before the waiter looks at the frame on show: a frame published after that look rings it.
    void Listen(HANDLE event);
    void StopListening(HANDLE event);
    // The stream thread, with each published frame.
    void Ring();

private:
    CSection lock_;
    std::vector<HANDLE> events_;
};
