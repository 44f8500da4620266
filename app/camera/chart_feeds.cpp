// The time-plot feeds: registration by the chart windows, one sample per frame from the stream thread.
#include "app/camera/thermal_camera.h"

#include <algorithm>

namespace {

// The extremes only ever widen: a sample that later leaves the live ring keeps its effect on them.
// They start at FLT_MAX and -FLT_MAX, so the first sample sets both ends.
void TakeIn(ChartSeries& s, const TimePlotSample& sample) {
    s.minOfMin = std::min(s.minOfMin, sample.min);
    s.maxOfMin = std::max(s.maxOfMin, sample.min);
    s.minOfMean = std::min(s.minOfMean, sample.mean);
    s.maxOfMean = std::max(s.maxOfMean, sample.mean);
    s.minOfMax = std::min(s.minOfMax, sample.max);
    s.maxOfMax = std::max(s.maxOfMax, sample.max);
}

}  // namespace

// Only the first ROI of the list gets a series; an empty list means ROI 0. A chart that already
// has a feed keeps it.
void ThermalCamera::AddChartFeed(HWND chart, const std::vector<int>& rois) {
    {
        ScopedLock guard(m_chartLock);
        if (m_charts.count(chart)) return;
    }
    auto feed = std::make_shared<ChartFeed>();
    ChartSeries series;
    series.roi = rois.empty() ? 0 : rois.front();
    feed->series.push_back(std::move(series));
    ScopedLock guard(m_chartLock);
    m_charts.emplace(chart, std::move(feed));
}

ChartFeedPtr ThermalCamera::FindChartFeed(HWND chart) {
    ScopedLock guard(m_chartLock);
    auto it = m_charts.find(chart);
    return it == m_charts.end() ? nullptr : it->second;
}

// Only marks the feed; the next FeedCharts drops it from the map. A chart thread that still holds
// the pointer keeps the feed alive.
void ThermalCamera::DisableChartFeed(HWND chart) {
    ScopedLock guard(m_chartLock);
    auto it = m_charts.find(chart);
    if (it != m_charts.end()) it->second->active = 0;
}

size_t ThermalCamera::ChartFeedCount() {
    ScopedLock guard(m_chartLock);
    return m_charts.size();
}

void ThermalCamera::FeedCharts() {
    const FrameSlot& slot = *m_slots[m_slotIndex];
    // The feeds are gathered under the map lock and filled after it is released, so storing
    // samples does not hold up FindChartFeed or a registration.
    std::vector<ChartFeedPtr> feeds;
    {
        ScopedLock guard(m_chartLock);
        for (auto it = m_charts.begin(); it != m_charts.end();) {
            if (!it->second->active)
                it = m_charts.erase(it);
            else
                feeds.push_back((it++)->second);
        }
    }
    if (feeds.empty()) return;

    if (!m_fileMode) {
        const int32_t frame = int32_t(slot.frameNumber);
        for (const ChartFeedPtr& feed : feeds) {
            // The same camera frame can come by again; it must not add a second sample.
            if (feed->firstIndex != -1 && feed->lastFed == frame) continue;
            const COleDateTime now = m_services.now();
            for (ChartSeries& s : feed->series) {
                if (s.roi < 0 || s.roi >= kROISlotCount) continue;
                const EngineROIStatistics& stats = slot.rois[s.roi].stats;
                TimePlotSample sample{now, stats.max, stats.min, stats.mean};
                {
                    ScopedLock guard(feed->lock);
                    // Past the cap the oldest sample's slot takes the new one.
                    s.samples.push_back(sample);
                    ++s.sampleCount;
                    TakeIn(s, sample);
                }
            }
            ScopedLock guard(feed->lock);
            // The first sample sets both indices to 0. Later ones raise lastIndex until the ring
            // is full: the 50000th sample brings it to 49999, where it stays.
            if (feed->firstIndex == -1) {
                feed->firstIndex = 0;
                feed->lastIndex = 0;
                feed->startTime = now;
            } else if (feed->lastIndex < ChartFeed::kMaxLiveSamples - 1) {
                ++feed->lastIndex;
            }
            feed->lastFed = frame;
            ++feed->revision;
        }
        return;
    }

    // The source's frame number less one is the sample index; with no current frame this gives -1
    // and nothing is stored.
    const int32_t i = m_fileSource->CurrentFrame() - 1;
    if (i < 0) return;
    COleDateTime time(static_cast<__time64_t>(m_fileSource->FrameTime()));
    for (const ChartFeedPtr& feed : feeds) {
        for (ChartSeries& s : feed->series) {
            if (s.roi < 0 || s.roi >= kROISlotCount) continue;
            const EngineROIStatistics& stats = slot.rois[s.roi].stats;
            TimePlotSample sample{time, stats.max, stats.min, stats.mean};
            ScopedLock guard(feed->lock);
            s.frames.Store(size_t(i), sample);
            s.sampleCount = s.frames.Held();
            TakeIn(s, sample);
        }
        ScopedLock guard(feed->lock);
        feed->lastFed = i;
        ++feed->revision;
        // Playback can jump, so the indices span the frames seen: index 10 and then index 3 leave
        // firstIndex 3 and lastIndex 10.
        feed->firstIndex = feed->firstIndex == -1 ? i : std::min(feed->firstIndex, i);
        feed->lastIndex = feed->lastIndex == -1 ? i : std::max(feed->lastIndex, i);
    }
}
