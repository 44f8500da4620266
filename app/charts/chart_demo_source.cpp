/*
 * Builds one still frame in the constructor: temperatures first, then the two ROI masks, then the
 * statistics, histograms and profiles computed from them. The pixels and results live in slot_,
 * the ROI settings in rois_. Time-plot feeds are separate: FindChartFeed makes one per window at
 * its first request. feedLock_ guards only the map of feeds, so frame and settings are read and
 * edited without a lock.
 */
#include "app/charts/chart_demo_source.h"

#include <algorithm>
#include <cmath>

namespace {

// Needs at least one bin. With 100 bins from 20 to 30, a value of 25 falls in bin 50, while 30
// itself computes to 100 and is clamped into bin 99. When all values are equal the span is zero
// and every masked pixel goes to bin 0.
void FillHistogram(HistogramResult& h, const float* t, const uint8_t* mask, int pixels, int bins, float lo, float hi) {
    h.Reset();
    h.binCount = bins;
    const float span = hi - lo;
    for (int i = 0; i < pixels; ++i) {
        if (!mask[i]) continue;
        int b = span > 0.0f ? static_cast<int>((t[i] - lo) / span * static_cast<float>(bins)) : 0;
        ++h.counts[std::clamp(b, 0, bins - 1)];
    }
    for (int j = 0; j <= bins; ++j) h.edges[j] = lo + span * static_cast<float>(j) / static_cast<float>(bins);
}

// With an empty mask, min stays at 1e9 and max at -1e9, so they mean something only when count is
// above 0.
void FillStats(EngineROIStatistics& s, const float* t, const uint8_t* mask, int pixels) {
    s.min = 1e9f, s.max = -1e9f;
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < pixels; ++i) {
        if (!mask[i]) continue;
        s.min = std::min(s.min, t[i]);
        s.max = std::max(s.max, t[i]);
        sum += t[i];
        ++count;
    }
    s.mean = count ? static_cast<float>(sum / count) : 0.0f;
    s.count = count;
}

}  // namespace

ChartDemoSource::ChartDemoSource(int width, int height, int feedSamples)
    : width_(std::clamp(width, 2, kMaxWidth)),
      height_(std::clamp(height, 2, kMaxHeight)),
      feedSamples_(feedSamples),
      slot_(std::make_unique<FrameSlot>()) {
    for (int i = 0; i < kROISlotCount; ++i) rois_[i].Reset(i);
    const int pixels = width_ * height_;
    float* t = slot_->temperatures.get();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // At 160 by 120 the hot spot's centre is x 106, y 60, where the pixel reads 22 + 2.4 +
            // 40 = 64.4.
            const float dx = static_cast<float>(x - width_ * 2 / 3), dy = static_cast<float>(y - height_ / 2);
            t[y * width_ + x] = 22.0f + 0.04f * static_cast<float>(y) + 40.0f * std::exp(-(dx * dx + dy * dy) / 300.0f);
        }
    std::copy(t, t + pixels, slot_->rois[0].temperatures.get());

    CameraROISlot& whole = rois_[0];
    whole.record.config.enabled = 1;
    whole.record.name = L"Image";
    whole.record.color = 0x00FF00;
    whole.record.rect = ROIRect{0, 0, width_ - 1, height_ - 1};
    std::fill(slot_->rois[0].mask.get(), slot_->rois[0].mask.get() + pixels, uint8_t(1));

    CameraROISlot& line = rois_[1];
    line.record.config.enabled = 1;
    line.record.config.type = 1;
    line.record.name = L"Line 1";
    line.record.color = 0x5C63C7;  // (199, 99, 92)
    const int row = height_ / 2;
    line.record.rect = ROIRect{width_ / 8, row, width_ - width_ / 8, row};
    uint8_t* lineMask = slot_->rois[1].mask.get();
    for (int x = line.record.rect.left; x <= line.record.rect.right; ++x) lineMask[row * width_ + x] = 1;

    // Has to run before the histograms below, which take their range from each ROI's min and max.
    for (int i = 0; i < 2; ++i) FillStats(slot_->rois[i].stats, t, slot_->rois[i].mask.get(), pixels);
    const EngineROIStatistics& s0 = slot_->rois[0].stats;
    histogramConfig_.binCount = 100;
    FillHistogram(slot_->histogram2, t, slot_->rois[0].mask.get(), pixels, 100, s0.min, s0.max);
    const EngineROIStatistics& s1 = slot_->rois[1].stats;
    FillHistogram(slot_->rois[1].histogram, t, lineMask, pixels, line.histogramConfig.binCount, s1.min, s1.max);
    slot_->masksMade = 0x3;

    // Profiles: the mean of each column of the image, and the line's temperatures along it.
    profileConfig_.statistic = 2;
    slot_->profile.count = width_;
    for (int x = 0; x < width_; ++x) {
        double sum = 0.0;
        for (int y = 0; y < height_; ++y) sum += t[y * width_ + x];
        slot_->profile.values[x] = static_cast<float>(sum / height_);
    }
    for (int k = 0; k < kProfileCharts; ++k) {
        ProfileResult& p = slot_->rois[1].profiles[k];
        p.count = 0;
        // Both ends are included: a width of 160 gives x 20 to 140, so 121 values.
        for (int x = line.record.rect.left; x <= line.record.rect.right; ++x) p.values[p.count++] = t[row * width_ + x];
    }
}

float ChartDemoSource::ToDisplay(float celsius) {
    switch (temperatureUnit) {
        case 0: return celsius;
        case 1: return celsius * 1.8f + 32.0f;
        default: return 0.0f;
    }
}

ChartFeedPtr ChartDemoSource::FeedOf(HWND chart) {
    ScopedLock guard(feedLock_);
    // Indexing with [] would insert an empty entry for a window that has not asked yet.
    auto it = feeds_.find(chart);
    return it == feeds_.end() ? nullptr : it->second;
}

ROISlotCopy ChartDemoSource::ROICopy(int n) { return CopyOfROISlot(ROI(n)); }

void ChartDemoSource::EditROI(int n, const std::function<void(CameraROISlot&)>& edit) {
    // An index out of range is ignored; going through ROI would apply the edit to slot 0 instead.
    if (n >= 0 && n < kROISlotCount) edit(rois_[n]);
}

ChartFeedPtr ChartDemoSource::FindChartFeed(HWND chart) {
    ScopedLock guard(feedLock_);
    // Inserts a null entry for a new window, then fills it in place through the reference. The
    // lock is held until the feed is complete, so no other caller gets it half built.
    ChartFeedPtr& feed = feeds_[chart];
    if (feed) return feed;
    feed = std::make_shared<ChartFeed>();
    const COleDateTime start(2026, 12, 12, 8, 0, 0);
    feed->startTime = start;
    for (int roi = 0; roi < 2; ++roi) {
        ChartSeries s;
        s.roi = roi;
        for (int i = 0; i < feedSamples_; ++i) {
            // A full wave takes about 94 samples, which lie one second apart; the second series
            // rides 8 higher.
            const float wave = 5.0f * std::sin(static_cast<float>(i) / 15.0f) + (roi ? 8.0f : 0.0f);
            TimePlotSample sample{COleDateTime(double(start) + i / 86400.0), 45.0f + wave, 20.0f + wave / 3.0f,
                                  30.0f + wave / 2.0f};
            s.samples.push_back(sample);
            ++s.sampleCount;
            s.minOfMin = std::min(s.minOfMin, sample.min), s.maxOfMin = std::max(s.maxOfMin, sample.min);
            s.minOfMean = std::min(s.minOfMean, sample.mean), s.maxOfMean = std::max(s.maxOfMean, sample.mean);
            s.minOfMax = std::min(s.minOfMax, sample.max), s.maxOfMax = std::max(s.maxOfMax, sample.max);
        }
        feed->series.push_back(std::move(s));
    }
    // With 300 samples the indices run from 0 to 299; with none, both are -1.
    feed->firstIndex = feedSamples_ > 0 ? 0 : -1;
    feed->lastIndex = feedSamples_ - 1;
    feed->lastFed = feedSamples_;
    return feed;
}
