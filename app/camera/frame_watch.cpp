#include "app/camera/frame_watch.h"

#include <algorithm>

void FrameWatch::Start(uint64_t now) {
    if (running_) return;
    *this = FrameWatch();
    running_ = true;
    seen_ = now;
}

FrameWatch::Change FrameWatch::Look(uint64_t now, uint64_t lastFrame) {
    if (!running_) return Change::None;
    if (lastFrame != 0 && lastFrame != lastFrame_) {
        // The gap a silence ends is no interval of the camera's: it would let the next silence pass unsaid.
        if (lastFrame_ != 0 && !silent_ && lastFrame > lastFrame_) interval_ = lastFrame - lastFrame_;
        lastFrame_ = lastFrame;
        seen_ = std::max(seen_, lastFrame);
        if (silent_) {
            silent_ = false;
            return Change::Resumed;
        }
    }
    const uint64_t limit = std::max(kSilentMs, interval_ * kSilentIntervals);
    if (!silent_ && now > seen_ && now - seen_ >= limit) {
        silent_ = true;
        return Change::Stopped;
    }
    return Change::None;
}
