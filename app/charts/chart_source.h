#pragma once
// What a chart window reads on each paint, behind one interface: the camera's
// published frame, copies of its ROI slots and settings with the edits the
// charts make, and the time-plot feeds. The
// program's charts read a ThermalCamera through CameraChartSource; tests and
// the gallery feed them synthetic frames.
#include "app/camera/chart_feeds.h"
#include "app/camera/frame_records.h"

#include <windows.h>

#include <functional>

class ThermalCamera;

class IChartSource {
public:
    virtual ~IChartSource() = default;

    // A source is open and a processed frame has been published.
    virtual bool FrameReady() = 0;
    // The source is open and streams frames (the time plot's condition).
    virtual bool Streaming() = 0;
    virtual bool FileMode() = 0;
    // Frames of the open recording; 0 for a live camera.
    virtual int FrameCount() = 0;
    virtual int ImageWidth() = 0;
    virtual int ImageHeight() = 0;

    // Calls read on the published frame's results, again if the camera moved the frame meanwhile (so read keeps
    // nothing of a frame but what it copies); false before the first frame or without a stable reading.
    virtual bool ReadFrame(const std::function<void(const FrameSlot&)>& read) = 0;
    // A copy of ROI slot n (0..19; an index outside reads slot 0).
    virtual ROISlotCopy ROICopy(int n) = 0;
    // A chart's edit of ROI slot n (its chart settings and counters), in one step.
    virtual void EditROI(int n, const std::function<void(CameraROISlot&)>& edit) = 0;
    // The whole-image histogram and profile configurations the docked charts show and set.
    virtual EngineHistogramConfig ImageHistogramConfig() = 0;
    virtual void SetImageHistogramConfig(const EngineHistogramConfig& config) = 0;
    virtual EngineProfileConfig ImageProfileConfig() = 0;
    virtual void SetImageProfileConfig(const EngineProfileConfig& config) = 0;
    // A temperature in the display unit (the environment's temperature format).
    virtual float ToDisplay(float celsius) = 0;
    virtual ChartFeedPtr FindChartFeed(HWND chart) = 0;
};

class CameraChartSource : public IChartSource {
public:
    explicit CameraChartSource(ThermalCamera* camera) : camera_(camera) {}

    bool FrameReady() override;
    bool Streaming() override;
    bool FileMode() override;
    int FrameCount() override;
    int ImageWidth() override;
    int ImageHeight() override;
    bool ReadFrame(const std::function<void(const FrameSlot&)>& read) override;
    ROISlotCopy ROICopy(int n) override;
    void EditROI(int n, const std::function<void(CameraROISlot&)>& edit) override;
    EngineHistogramConfig ImageHistogramConfig() override;
    void SetImageHistogramConfig(const EngineHistogramConfig& config) override;
    EngineProfileConfig ImageProfileConfig() override;
    void SetImageProfileConfig(const EngineProfileConfig& config) override;
    float ToDisplay(float celsius) override;
    ChartFeedPtr FindChartFeed(HWND chart) override;

private:
    ThermalCamera* camera_;
};
