#pragma once
// Whether a live camera still sends frames. A camera that stops sending leaves its last picture on the screen,
// which looks live: after a silence of some seconds it is said once that no frames come, and once again when
// they come back. A camera set to a slow rate (one frame in five seconds) is silent for a few of its own
// intervals before it counts as stopped: its interval is the longer of the one it was asked for and the one its
// frames show; before its frames show one, it may be the slowest there is.
#include <cstdint>

class FrameWatch {
public:
    enum class Change { None, Stopped, Resumed };
    // The shortest silence that counts as stopped, and how many of the camera's own frame intervals a slower
    // camera is given.
    static constexpr uint64_t kSilentMs = 2000;
    static constexpr uint64_t kSilentIntervals = 3;
    // The longest interval a camera can be asked for (one frame in five seconds), with room for a late frame: a
    // longer gap is a silence, never an interval of the camera's.
    static constexpr uint64_t kLongestIntervalMs = 6000;

    // Frames are waited for from now (the passes start); a watch that runs already goes on as it is.
    void Start(uint64_t now);
    // The source is let go: nothing is watched until the next Start.
    void Stop() { *this = FrameWatch(); }
    bool Running() const { return running_; }
    // A look at now, with the time the last frame came (0 for none yet) and the interval between frames the
    // camera was asked for (0 when not known): what changed since the last look.
    Change Look(uint64_t now, uint64_t lastFrame, uint64_t askedIntervalMs = 0);

private:
    bool running_ = false;
    bool silent_ = false;
    // The last frame seen (or the start), and the last gap between two frames that was no silence.
    uint64_t seen_ = 0;
    uint64_t lastFrame_ = 0;
    uint64_t interval_ = 0;
};
