/*
 * Works out how long a frame shows from stamps that count whole seconds, and keeps the time at
 * which the next one is due. IntervalMs places frames through Position, which finds the run of
 * equal stamps around each with RunOf; all stamp reads pass through the cache in Stamp. PlayClock
 * is independent of this and only adds up the intervals it is given.
 */
#include "play_pace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// A cleared entry bears frame 0, which no real frame has, so every stamp is read afresh.
void RecordingPace::Forget() { stamps_.fill(Entry{}); }

bool RecordingPace::Stamp(int frame, int64_t& seconds) {
    Entry& entry = stamps_[size_t(frame) % stamps_.size()];
    // Frames 5 and 517 share an entry and evict each other. A failed read is kept as well and not
    // retried while its entry stays.
    if (entry.frame != frame) {
        entry.frame = frame;
        entry.seconds = 0;
        entry.readable = read_ && read_(frame, entry.seconds);
    }
    seconds = entry.seconds;
    return entry.readable;
}

bool RecordingPace::RunOf(int frame, int frameCount, Run& run) {
    if (frame < 1 || frame > frameCount || !Stamp(frame, run.second)) return false;
    int64_t s = 0;
    run.first = run.last = frame;
    while (run.first > 1 && frame - run.first < kLongestRun && Stamp(run.first - 1, s) && s == run.second)
        --run.first;
    while (run.last < frameCount && run.last - frame < kLongestRun && Stamp(run.last + 1, s) && s == run.second)
        ++run.last;
    return true;
}

bool RecordingPace::StampIs(int frame, int64_t second) {
    int64_t s = 0;
    return Stamp(frame, s) && s == second;
}

bool RecordingPace::Position(int frame, int frameCount, int64_t& ms, double& rate) {
    Run run;
    if (!RunOf(frame, frameCount, run) || run.Length() > kMostFramesInASecond) return false;
    const int n = run.Length(), j = frame - run.first;
    const bool joinsBefore = run.first > 1 && StampIs(run.first - 1, run.second - 1);
    const bool joinsAfter = run.last < frameCount && StampIs(run.last + 1, run.second + 1);
    Run beside;
    double offset = 0.0;
    rate = n;
    if (!joinsBefore && joinsAfter && RunOf(run.last + 1, frameCount, beside)) {
        // The recording began during this second: its frames are the last ones of it.
        rate = std::max(n, beside.Length());
        // Ten frames before a second of 30 give rate 30 and offsets 0.667 to 0.967, so the last
        // one meets the next second 33 ms later.
        offset = 1.0 - double(n - j) / rate;
    } else if (joinsBefore && !joinsAfter && RunOf(run.first - 1, frameCount, beside)) {
        // It ended during this second: the first ones.
        rate = std::max(n, beside.Length());
        offset = double(j) / rate;
    } else {
        offset = double(j) / rate;
    }
    // Whole milliseconds of each frame, so that the intervals of a stretch add up to its length.
    ms = run.second * 1000 + std::llround(offset * 1000.0);
    return true;
}

uint32_t RecordingPace::IntervalMs(int from, int to, int frameCount) {
    int64_t a = 0, b = 0;
    double rate = 0.0, unused = 0.0;
    int64_t ms = 0;
    if (!Position(to, frameCount, b, rate)) return kUnstampedFrameMs;
    if (std::abs(to - from) == 1) {
        if (!Position(from, frameCount, a, unused)) return kUnstampedFrameMs;
        // Playing backward swaps the order, so the distance is taken without its sign.
        ms = b > a ? b - a : a - b;
    } else {
        ms = std::llround(1000.0 / rate);
    }
    return uint32_t(std::clamp<int64_t>(ms, 1, kLongestFrameMs));
}

void PlayClock::Shown(uint64_t now, uint32_t intervalMs) {
    if (intervalMs == kNotPlaying) {
        playing_ = false;
        return;
    }
    const bool onTime = playing_ && now >= due_ && now - due_ <= kCatchUpMs;
    // Due at 1000 with interval 33: shown at 1010 the next is due at 1033, shown at 1300 at 1333.
    due_ = (onTime ? due_ : now) + intervalMs;
    playing_ = true;
}

uint32_t PlayClock::WaitMs(uint64_t now, uint32_t longest) const {
    if (!playing_) return longest;
    if (now >= due_) return 0;
    return uint32_t(std::min<uint64_t>(due_ - now, longest));
}
