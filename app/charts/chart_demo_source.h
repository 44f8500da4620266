#pragma once
// A chart source of made-up frames: a warm scene with a hot spot, the whole
// image as ROI 0 and a horizontal line as ROI 1, and a live time-plot feed of
// a slow wave for every chart that asks. The gallery and the window tests
// show the charts with it, without a camera.
#include "app/charts/chart_source.h"
#include "app/foundation/lock.h"

#include <map>
#include <memory>

class ChartDemoSource : public IChartSource {
public:
    ChartDemoSource(int width = 160, int height = 120, int feedSamples = 300);

    bool FrameReady() override { return ready; }
    bool Streaming() override { return ready; }
    bool FileMode() override { return recording; }
    int FrameCount() override { return recordingFrames; }
    int ImageWidth() override { return width_; }
    int ImageHeight() override { return height_; }
    bool ReadFrame(const std::function<void(const FrameSlot&)>& read) override {
        if (ready) read(*slot_);
        return ready;
    }
    ROISlotCopy ROICopy(int n) override;
    void EditROI(int n, const std::function<void(CameraROISlot&)>& edit) override;
    EngineHistogramConfig ImageHistogramConfig() override { return histogramConfig_; }
    void SetImageHistogramConfig(const EngineHistogramConfig& config) override { histogramConfig_ = config; }
    EngineProfileConfig ImageProfileConfig() override { return profileConfig_; }
    void SetImageProfileConfig(const EngineProfileConfig& config) override { profileConfig_ = config; }
    // The made-up slots themselves, which the gallery and the tests set up and look at.
    CameraROISlot& ROI(int n) { return rois_[n >= 0 && n < kROISlotCount ? n : 0]; }
    float ToDisplay(float celsius) override;
    ChartFeedPtr FindChartFeed(HWND chart) override;

    // The feed a chart got, if it asked already.
    ChartFeedPtr FeedOf(HWND chart);
    FrameSlot& Slot() { return *slot_; }

    bool ready = true;
    // Played from a recording of that many frames (its feeds are then filled frame by frame by whoever plays it).
    bool recording = false;
    int recordingFrames = 0;
    // 0 Celsius, 1 Fahrenheit, anything else shows 0.
    int temperatureUnit = 0;

private:
    int width_;
    int height_;
    int feedSamples_;
    std::unique_ptr<FrameSlot> slot_;
    CameraROISlot rois_[kROISlotCount];
    EngineHistogramConfig histogramConfig_{};
    EngineProfileConfig profileConfig_{};
    CSection feedLock_;
    std::map<HWND, ChartFeedPtr> feeds_;
};
