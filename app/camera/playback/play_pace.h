#pragma once
// How fast a recording plays: the time stamps it was recorded with pace it, whatever the machine. The recorder
// stamps every frame with the second it was written in, so the frames of one second share a stamp; they are
// spread evenly over their second. The first and last second of a stretch were recorded only in part and take
// the pace of the full second beside them. A gap between two stretches (a recording paused and resumed) plays
// as one second at most. Frames whose stamps do not move (a recorder whose clock stood, a damaged file) play at
// a camera's full rate: the file states no rate of its own.
#include <array>
#include <cstdint>
#include <functional>

// The stamp of frame f (1 .. frame count) in seconds; false when it cannot be read.
using FrameStampReader = std::function<bool(int frame, int64_t& seconds)>;

// A frame shows this long at most, however far apart the stamps of it and the next one lie.
constexpr uint32_t kLongestFrameMs = 1000;
// The pace of frames whose stamps cannot be read or do not move: that of a camera at full rate (30 a second).
constexpr uint32_t kUnstampedFrameMs = 33;
// More frames than this under one stamp are more than a camera sends in a second (twice its full rate, so that
// a recorder that fell behind and caught up within a second still keeps its own pace): the stamps do not move.
constexpr int kMostFramesInASecond = 60;

class RecordingPace {
public:
    explicit RecordingPace(FrameStampReader read) : read_(std::move(read)) {}
    // A new file: the stamps read so far belong to the old one.
    void Forget();
    // How long frame `from` shows before frame `to` follows it. Neighbours keep their recorded distance; a jump
    // (a loop back to the start of the range) takes the pace of the second `to` lies in.
    uint32_t IntervalMs(int from, int to, int frameCount);

private:
    // The frames around f that share its stamp; a camera sends far fewer frames a second than this.
    static constexpr int kLongestRun = 240;
    struct Run {
        int first = 0, last = 0;
        int64_t second = 0;
        int Length() const { return last - first + 1; }
    };
    bool Stamp(int frame, int64_t& seconds);
    bool RunOf(int frame, int frameCount, Run& run);
    // Whether frame f can be read and bears that stamp.
    bool StampIs(int frame, int64_t second);
    // Where frame f lies in the recording's time (ms since 1970), and the frames a second its stretch plays at;
    // false when its stamp cannot be read or does not move.
    bool Position(int frame, int frameCount, int64_t& ms, double& rate);

    FrameStampReader read_;
    // Stamps read lately, one entry per frame number modulo the size: a played stretch reads each stamp about
    // once, and a file of any length costs the same memory.
    struct Entry {
        int frame = 0;
        bool readable = false;
        int64_t seconds = 0;
    };
    std::array<Entry, 512> stamps_{};
};

// The stream thread's schedule of a playing recording, in milliseconds of a steady clock. The next frame is due
// an interval after the one before was due, not after the pass that showed it ended, so that the passes' own
// time does not slow playback down; a pass late by more than kCatchUpMs starts the count again from now.
class PlayClock {
public:
    static constexpr uint32_t kNotPlaying = 0xFFFFFFFFu;
    static constexpr uint64_t kCatchUpMs = 250;

    // After a pass that moved the playback: the interval until the next frame, or kNotPlaying.
    void Shown(uint64_t now, uint32_t intervalMs);
    void Stop() { playing_ = false; }
    bool Playing() const { return playing_; }
    bool Due(uint64_t now) const { return playing_ && now >= due_; }
    // How long to wait for the next frame, at most `longest`.
    uint32_t WaitMs(uint64_t now, uint32_t longest) const;

private:
    bool playing_ = false;
    uint64_t due_ = 0;
};
