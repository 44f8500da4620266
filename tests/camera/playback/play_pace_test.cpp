// The pace of a playing recording from its time stamps, and the stream thread's schedule of it, as tables.
#include "app/camera/playback/play_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kSecond = 1700000000;

// Stamps of a recording: runs of frames per second, starting at kSecond; a run of 0 frames is a second in which
// nothing was recorded (a pause). Frames listed in `unreadable` have no stamp.
struct Recording {
    std::vector<int64_t> stamps;  // stamps[f - 1] of frame f
    std::vector<int> unreadable;
    int reads = 0;

    explicit Recording(std::vector<int> framesPerSecond) {
        int64_t second = kSecond;
        for (int n : framesPerSecond) {
            for (int i = 0; i < n; ++i) stamps.push_back(second);
            ++second;
        }
    }
    int Count() const { return int(stamps.size()); }
    FrameStampReader Reader() {
        return [this](int frame, int64_t& seconds) {
            ++reads;
            for (int f : unreadable)
                if (f == frame) return false;
            seconds = stamps[size_t(frame - 1)];
            return true;
        };
    }
};

TEST(RecordingPace, FramesPlayAtTheirRecordedDistance) {
    struct Case {
        const char* name;
        std::vector<int> framesPerSecond;
        int from, to;
        uint32_t ms;
    };
    const Case cases[] = {
        {"30 a second", {30, 30, 30}, 40, 41, 33},
        {"across the turn of a second", {30, 30, 30}, 30, 31, 33},
        {"backward as forward", {30, 30, 30}, 31, 30, 33},
        {"15 a second", {15, 15, 15}, 20, 21, 67},
        {"one a second", {1, 1, 1, 1}, 2, 3, 1000},
        {"a first second recorded in part keeps the pace of the next", {7, 30, 30}, 2, 3, 33},
        {"from that part into the next second", {7, 30, 30}, 7, 8, 33},
        {"a last second recorded in part keeps the pace of the one before", {30, 30, 4}, 61, 62, 33},
        {"a second alone spreads over its second", {10}, 4, 5, 100},
        {"a pause of minutes plays as a second", {30, 0, 0, 0, 0, 0, 30}, 30, 31, 1000},
        {"a pause of a second", {30, 0, 30}, 30, 31, 1000},
        {"a loop from the range end back to its start", {30, 30, 30}, 90, 1, 33},
        {"a loop into a second of 10", {10, 30, 30}, 70, 1, 33},
        {"a second a recorder caught up in keeps its own pace", {30, 45, 30}, 50, 51, 22},
        {"a short file whose frames share one stamp plays at full rate", {100}, 40, 41, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording(c.framesPerSecond);
        RecordingPace pace(recording.Reader());
        // Each frame lies on a whole millisecond: a third of one either way.
        EXPECT_NEAR(double(pace.IntervalMs(c.from, c.to, recording.Count())), double(c.ms), 1.0);
    }
}

TEST(RecordingPace, AWholeRecordingPlaysInItsRecordedTime) {
    // 7 s of a 30 fps camera, begun and ended in the middle of a second, as the operator's 216 frames.
    Recording recording({12, 30, 30, 30, 30, 30, 30, 24});
    RecordingPace pace(recording.Reader());
    uint32_t total = 0;
    for (int f = 1; f < recording.Count(); ++f) total += pace.IntervalMs(f, f + 1, recording.Count());
    EXPECT_NEAR(double(total), 215.0 * 1000.0 / 30.0, 30.0);
}

TEST(RecordingPace, UnreadableStampsAndLongRunsStayCheap) {
    Recording broken({30, 30});
    broken.unreadable = {31};
    RecordingPace pace(broken.Reader());
    EXPECT_EQ(pace.IntervalMs(30, 31, broken.Count()), kUnstampedFrameMs);
    EXPECT_EQ(pace.IntervalMs(31, 32, broken.Count()), kUnstampedFrameMs);

    // A file whose frames all bear one stamp (zeros of a damaged file): the run is not followed to its end, and
    // the frames play at a camera's full rate, not as many as the run holds within one second.
    Recording flat({100000});
    RecordingPace flatPace(flat.Reader());
    for (int f = 50000; f < 50010; ++f) EXPECT_EQ(flatPace.IntervalMs(f, f + 1, flat.Count()), kUnstampedFrameMs);
    EXPECT_EQ(flatPace.IntervalMs(flat.Count(), 1, flat.Count()), kUnstampedFrameMs) << "a loop";
    EXPECT_LT(flat.reads, 4000);

    // Played on, each stamp is read about once.
    Recording played({30, 30, 30, 30, 30, 30, 30, 30, 30, 30});
    RecordingPace playedPace(played.Reader());
    for (int f = 1; f < played.Count(); ++f) playedPace.IntervalMs(f, f + 1, played.Count());
    EXPECT_LT(played.reads, 2 * played.Count());

    // Another file: nothing of the old one's stamps is kept.
    playedPace.Forget();
    const int before = played.reads;
    playedPace.IntervalMs(1, 2, played.Count());
    EXPECT_GT(played.reads, before);
}

TEST(PlayClock, TheNextFrameIsDueAnIntervalAfterTheLastWasDue) {
    PlayClock clock;
    EXPECT_FALSE(clock.Playing());
    EXPECT_EQ(clock.WaitMs(0, 100), 100u) << "not playing: the longest wait";

    struct Step {
        const char* what;
        uint64_t now;
        uint32_t interval;
        uint64_t at;        // checked at this time:
        uint32_t waitMs;    // the wait then (longest 100)
        bool due;           // and whether the frame is due
    };
    const Step steps[] = {
        {"play starts", 1000, 33, 1000, 33, false},
        {"shown on time: counts from when it was due", 1035, 33, 1060, 6, false},
        {"due at its time", 1066, 33, 1099, 0, true},
        {"late by a little: catches up", 1120, 33, 1120, 12, false},
        {"a command before the frame was due: from now", 1125, 33, 1150, 8, false},
        {"late by more than the catch-up: from now", 1700, 33, 1700, 33, false},
        {"a long interval: the wait is capped", 1733, 1000, 1733, 100, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        clock.Shown(s.now, s.interval);
        EXPECT_TRUE(clock.Playing());
        EXPECT_EQ(clock.WaitMs(s.at, 100), s.waitMs);
        EXPECT_EQ(clock.Due(s.at), s.due);
    }
    clock.Shown(2000, PlayClock::kNotPlaying);
    EXPECT_FALSE(clock.Playing());
    EXPECT_FALSE(clock.Due(5000));
    clock.Shown(3000, 40);
    clock.Stop();
    EXPECT_FALSE(clock.Due(5000));
}

}  // namespace
