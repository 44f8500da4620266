#include "app/camera/frame_watch.h"

#include <algorithm>

void FrameWatch::Start(uint64_t now) {
    if (running_) return;
    *this = FrameWatch();
    running_ = true;
    seen_ = now;
}

FrameWatch::Change FrameWatch::Look(uint64_t now, uint64_t lastFrame, uint64_t askedIntervalMs) {
    if (!running_) return Change::None;
    if (lastFrame != 0 && lastFrame != lastFrame_) {
        // A gap no rate can have is a silence the camera comes back from, which would let the next one pass
        // unsaid; a gap a slow rate has is the camera's interval, also when a silence was said before it (a
        // camera connected at a slow rate the program never asked for).
        if (lastFrame_ != 0 && lastFrame > lastFrame_) {
            const uint64_t gap = lastFrame - lastFrame_;
            if (gap <= kLongestIntervalMs) interval_ = gap;
        }
        lastFrame_ = lastFrame;
        seen_ = std::max(seen_, lastFrame);
        if (silent_) {
            silent_ = false;
            return Change::Resumed;
        }
    }
    // Until two frames have shown the camera's interval, it may be one it was left at, slower than the one asked
    // for (a camera at one frame in five seconds sends its first frame seconds after the start): only a gap no
    // rate can have is a silence then.
    const uint64_t least = interval_ == 0 ? std::max(kSilentMs, kLongestIntervalMs) : kSilentMs;
    const uint64_t limit = std::max(least, std::max(interval_, askedIntervalMs) * kSilentIntervals);
    if (!silent_ && now > seen_ && now - seen_ >= limit) {
        silent_ = true;
        return Change::Stopped;
    }
    return Change::None;
}
