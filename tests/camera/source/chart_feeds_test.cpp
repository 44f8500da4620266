// The time-plot feeds: registration, live and playback samples, removal, and a reader on its own thread.
#include "camera_env.h"
#include "testkit/camera_access.h"

#include <atomic>
#include <climits>
#include <vector>
#include <thread>

namespace {

const HWND kChart = HWND(0x1001);
const HWND kOther = HWND(0x1002);

class ChartFeeds : public CameraTest {
protected:
    // The statistics and frame number that the next FeedCharts takes, whichever slot it is.
    void SetFrame(uint32_t number, float min, float mean, float max, int roi = 0) {
        for (int k = 0; k < 3; ++k) {
            ThermalCameraTestAccess::Slot(cam, k).frameNumber = number;
            EngineROIStatistics& s = ThermalCameraTestAccess::Slot(cam, k).rois[roi].stats;
            s.min = min, s.mean = mean, s.max = max;
        }
    }
    const ChartSeries& Series(const ChartFeedPtr& feed) { return feed->series.front(); }
};

TEST_F(ChartFeeds, ASecondRegistrationKeepsTheFirstFeed) {
    cam.AddChartFeed(kChart, {4, 7});
    ChartFeedPtr first = cam.FindChartFeed(kChart);
    ASSERT_TRUE(first);
    cam.AddChartFeed(kChart, {9});
    EXPECT_EQ(cam.FindChartFeed(kChart), first);
    ASSERT_EQ(first->series.size(), 1u);
    EXPECT_EQ(Series(first).roi, 4);
    EXPECT_EQ(first->firstIndex, -1);
    EXPECT_EQ(Series(first).minOfMin, FLT_MAX);
    EXPECT_EQ(Series(first).maxOfMax, -FLT_MAX);
    EXPECT_FALSE(cam.FindChartFeed(kOther));
}

TEST_F(ChartFeeds, LiveFeedTakesOneSamplePerCameraFrame) {
    ASSERT_EQ(Connect(), 1);
    cam.AddChartFeed(kChart, {0});
    ChartFeedPtr feed = cam.FindChartFeed(kChart);
    SetFrame(1, 10.0f, 15.0f, 20.0f);
    cam.FeedCharts();
    cam.FeedCharts();
    EXPECT_EQ(Series(feed).samples.size(), 1u);
    EXPECT_EQ(feed->firstIndex, 0);
    EXPECT_EQ(feed->lastIndex, 0);
    EXPECT_EQ(feed->startTime.GetStatus(), COleDateTime::valid);
    SetFrame(2, 5.0f, 25.0f, 40.0f);
    cam.FeedCharts();
    const ChartSeries& s = Series(feed);
    EXPECT_EQ(s.samples.size(), 2u);
    EXPECT_EQ(s.sampleCount, 2);
    EXPECT_EQ(feed->lastIndex, 1);
    EXPECT_EQ(s.samples.back().max, 40.0f);
    EXPECT_EQ(s.minOfMin, 5.0f);
    EXPECT_EQ(s.maxOfMin, 10.0f);
    EXPECT_EQ(s.minOfMean, 15.0f);
    EXPECT_EQ(s.maxOfMean, 25.0f);
    EXPECT_EQ(s.minOfMax, 20.0f);
    EXPECT_EQ(s.maxOfMax, 40.0f);
}

TEST_F(ChartFeeds, LiveFeedRecyclesItsOldestSamplePastTheCap) {
    ASSERT_EQ(Connect(), 1);
    cam.AddChartFeed(kChart, {0});
    ChartFeedPtr feed = cam.FindChartFeed(kChart);
    const TimePlotSample* oldest = nullptr;
    for (uint32_t n = 1; n <= 50001; ++n) {
        SetFrame(n, 1.0f, 2.0f, float(n));
        cam.FeedCharts();
        if (n == 1) oldest = &Series(feed).samples.front();
    }
    const ChartSeries& s = Series(feed);
    EXPECT_EQ(s.samples.size(), 50000u);
    EXPECT_EQ(s.sampleCount, 50001);
    EXPECT_EQ(feed->lastIndex, 49999);
    EXPECT_EQ(&s.samples.back(), oldest) << "the first sample object is reused";
    EXPECT_EQ(s.samples.back().max, 50001.0f);
    EXPECT_EQ(s.samples.front().max, 2.0f);
}

TEST_F(ChartFeeds, PlaybackFeedIsIndexedByFrame) {
    ASSERT_EQ(OpenFile(), 1);
    FakeFile& file = CameraEnv::File();
    cam.AddChartFeed(kChart, {0});
    ChartFeedPtr feed = cam.FindChartFeed(kChart);
    EXPECT_EQ(Series(feed).frames.size(), 0u) << "entries are made as frames are fed, not for the whole file";
    const struct {
        int current;
        float max;
        int count, first, last;
    } steps[] = {
        {3, 30.0f, 1, 2, 2}, {2, 20.0f, 2, 1, 2}, {3, 33.0f, 2, 1, 2}, {0, 99.0f, 2, 1, 2}, {12, 120.0f, 3, 1, 11}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.current);
        file.current = step.current;
        SetFrame(0, 1.0f, 2.0f, step.max);
        cam.FeedCharts();
        EXPECT_EQ(Series(feed).sampleCount, step.count);
        EXPECT_EQ(feed->firstIndex, step.first);
        EXPECT_EQ(feed->lastIndex, step.last);
    }
    EXPECT_EQ(Series(feed).frames[2]->max, 33.0f) << "stepping back overwrites";
    EXPECT_EQ(Series(feed).frames.size(), 12u) << "a frame past the feed's length grows it";
    EXPECT_EQ(Series(feed).frames[2]->time.GetStatus(), COleDateTime::valid);
    file.time = -5;
    file.current = 4;
    cam.FeedCharts();
    EXPECT_EQ(Series(feed).frames[3]->time.GetStatus(), COleDateTime::invalid);
}

// A recording may claim up to INT_MAX frames and the operator may jump anywhere in it: the feed holds about as
// many samples as the live list, keeping those nearest the frame fed last.
TEST_F(ChartFeeds, PlaybackFeedStaysBoundedWhateverTheFileClaims) {
    ASSERT_EQ(OpenFile(), 1);
    FakeFile& file = CameraEnv::File();
    file.frameCount = INT_MAX;
    cam.AddChartFeed(kChart, {0});
    ChartFeedPtr feed = cam.FindChartFeed(kChart);
    const FrameSamples& frames = Series(feed).frames;
    EXPECT_EQ(frames.HeldPages(), 0u);

    const int32_t last = INT_MAX - 1;
    const int32_t stride = int32_t(FrameSamples::kPageSize);
    // The first and last frame, then frames a page apart walking down from the end, each on a page of its own.
    std::vector<int32_t> fed = {0, last};
    for (int32_t k = 1; k <= 2 * int32_t(FrameSamples::kMaxPages); ++k) fed.push_back(last - k * stride);
    for (int32_t index : fed) {
        file.current = index + 1;
        SetFrame(0, 1.0f, 2.0f, float(index));
        cam.FeedCharts();
    }
    EXPECT_EQ(frames.HeldPages(), FrameSamples::kMaxPages);
    EXPECT_EQ(Series(feed).sampleCount, int32_t(FrameSamples::kMaxPages));
    EXPECT_EQ(frames.size(), size_t(INT_MAX));
    EXPECT_EQ(feed->firstIndex, 0);
    EXPECT_EQ(feed->lastIndex, last);
    // The frame fed last and its neighbours stay; the farthest went first.
    const int32_t newest = fed.back();
    ASSERT_TRUE(frames[size_t(newest)]);
    EXPECT_EQ(frames[size_t(newest)]->max, float(newest));
    const int32_t kept = newest + (int32_t(FrameSamples::kMaxPages) - 1) * stride;
    ASSERT_TRUE(frames[size_t(kept)]);
    EXPECT_EQ(frames[size_t(kept)]->max, float(kept));
    EXPECT_FALSE(frames[size_t(kept + stride)]);
    EXPECT_FALSE(frames[size_t(last)]);
    EXPECT_FALSE(frames[0]);
    EXPECT_FALSE(frames[1]) << "never fed";
    // Refeeding a frame of a held page overwrites it and counts once.
    file.current = newest + 2;
    cam.FeedCharts();
    file.current = newest + 2;
    cam.FeedCharts();
    EXPECT_EQ(Series(feed).sampleCount, int32_t(FrameSamples::kMaxPages) + 1);
    EXPECT_EQ(frames.HeldPages(), FrameSamples::kMaxPages);
}

// A paused recording's frame computed again (an edit) is fed again at the same index: the frame, the indices and
// the count stay, and the feed's revision tells its readers that what they show changed.
TEST_F(ChartFeeds, AFrameFedAgainInPlaceMovesTheRevision) {
    ASSERT_EQ(OpenFile(), 1);
    FakeFile& file = CameraEnv::File();
    cam.AddChartFeed(kChart, {0});
    ChartFeedPtr feed = cam.FindChartFeed(kChart);
    file.current = 5;
    SetFrame(0, 1.0f, 2.0f, 3.0f);
    cam.FeedCharts();
    const uint32_t revision = feed->revision;
    SetFrame(0, 1.0f, 2.0f, 9.0f);
    cam.FeedCharts();
    EXPECT_EQ(Series(feed).sampleCount, 1);
    EXPECT_EQ(feed->lastFed, 4);
    EXPECT_EQ(Series(feed).frames[4]->max, 9.0f);
    EXPECT_NE(feed->revision, revision);
}

TEST_F(ChartFeeds, DisabledFeedLeavesAtTheNextPassAndStaysReadable) {
    cam.DisableChartFeed(kOther);
    cam.AddChartFeed(kChart, {0});
    cam.AddChartFeed(kOther, {0});
    ChartFeedPtr held = cam.FindChartFeed(kChart);
    cam.DisableChartFeed(kChart);
    EXPECT_EQ(cam.ChartFeedCount(), 2u);
    cam.FeedCharts();
    EXPECT_EQ(cam.ChartFeedCount(), 1u);
    EXPECT_FALSE(cam.FindChartFeed(kChart));
    ScopedLock guard(held->lock);
    EXPECT_EQ(held->series.size(), 1u);
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(ChartFeeds, ReaderThreadAndStreamThreadShareFeedsSafely) {
    ASSERT_EQ(Connect(), 1);
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0}, torn{0};
    // Under the feed's lock a series is whole: as many samples as it counted, each one frame's statistics (frame n
    // gives min n, mean n + 0.25 and max n + 0.5, so that a sample half of one frame and half of another shows),
    // consecutive frames, and its extremes taken from exactly those samples. Every frame's values are new: a
    // sample or an extreme read halfway through its write cannot pass for a whole one.
    std::thread reader([&] {
        while (!stop) {
            ChartFeedPtr feed = cam.FindChartFeed(kChart);
            if (!feed) continue;
            ScopedLock guard(feed->lock);
            for (const ChartSeries& s : feed->series) {
                if (s.samples.empty()) continue;
                bool whole = s.samples.size() == size_t(s.sampleCount);
                float first = 0.0f, previous = 0.0f, last = 0.0f;
                bool begun = false;
                for (const TimePlotSample& sample : s.samples) {
                    whole = whole && sample.mean == sample.min + 0.25f && sample.max == sample.min + 0.5f;
                    whole = whole && (!begun || sample.min == previous + 1.0f);
                    if (!begun) first = sample.min;
                    begun = true;
                    previous = last = sample.min;
                }
                whole = whole && s.minOfMin == first && s.maxOfMin == last && s.minOfMean == first + 0.25f &&
                        s.maxOfMean == last + 0.25f && s.minOfMax == first + 0.5f && s.maxOfMax == last + 0.5f;
                ++reads;
                if (!whole) ++torn;
            }
        }
    });
    const ULONGLONG end = GetTickCount64() + 5000;
    for (uint32_t n = 1; n <= 3000 || (reads < 1000 && GetTickCount64() < end); ++n) {
        if (n % 3 == 1) cam.AddChartFeed(kChart, {0});
        SetFrame(n, float(n), float(n) + 0.25f, float(n) + 0.5f);
        cam.FeedCharts();
        if (n % 3 == 0) cam.DisableChartFeed(kChart);
    }
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 0) << "the reader never found a fed series";
    EXPECT_EQ(torn.load(), 0) << "a series read halfway through a write";
}

}  // namespace
