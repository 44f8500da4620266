/*
 * Guards the event list with one lock, held through a whole ring: an event listed once is not set
 * after StopListening returns.
 */
#include "app/camera/frame_bell.h"

#include <algorithm>

void FrameBell::Listen(HANDLE event) {
    if (!event) return;
    ScopedLock guard(lock_);
    events_.push_back(event);
}

void FrameBell::StopListening(HANDLE event) {
    ScopedLock guard(lock_);
    const auto at = std::find(events_.begin(), events_.end(), event);
    if (at != events_.end()) events_.erase(at);
}

void FrameBell::Ring() {
    ScopedLock guard(lock_);
    for (HANDLE event : events_) SetEvent(event);
}
