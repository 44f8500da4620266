#pragma once
// The samples that the time-plot charts draw: per chart window a feed, per ROI of the feed a series of the
// ROI's maximum, minimum and mean, one sample per camera frame (live) or per file frame (playback).
#include "app/camera/frame_samples.h"
#include "app/camera/sample_ring.h"
#include "app/camera/time_plot_sample.h"
#include "app/foundation/lock.h"
#include "mfc/ole_datetime.h"

#include <windows.h>

#include <atomic>
#include <cfloat>
#include <list>
#include <map>
#include <memory>

constexpr int32_t kMaxLiveChartSamples = 50000;

struct ChartSeries {
    int32_t field = 1;
    int32_t sampleCount = 0;
    int32_t roi = 0;
    SampleRing<TimePlotSample> samples{kMaxLiveChartSamples};  // live camera
    FrameSamples frames;                // playback, by frame index
    float minOfMin = FLT_MAX, maxOfMin = -FLT_MAX;
    float minOfMean = FLT_MAX, maxOfMean = -FLT_MAX;
    float minOfMax = FLT_MAX, maxOfMax = -FLT_MAX;
};

// A chart reads a feed under its lock; the camera's stream thread writes it. Shared between the chart map and
// the chart's threads by a shared_ptr, whose count is safe across threads.
struct ChartFeed {
    static constexpr int32_t kMaxLiveSamples = kMaxLiveChartSamples;

    CSection lock;
    std::atomic<int32_t> active{1};
    int32_t lastFed = -1;  // live: the frame number; playback: the frame index
    COleDateTime startTime;
    int32_t firstIndex = -1;
    int32_t lastIndex = -1;
    // Moves with every sample stored: a paused recording's frame computed again (an edit) takes its place anew, and
    // neither the indices nor the counts tell.
    uint32_t revision = 0;
    std::list<ChartSeries> series;
};

using ChartFeedPtr = std::shared_ptr<ChartFeed>;
using ChartFeedMap = std::map<HWND, ChartFeedPtr>;
