#include "app/charts/chart_source.h"

#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"

bool CameraChartSource::FrameReady() { return camera_->SourceOpen() && camera_->Frame().Ready(); }
bool CameraChartSource::Streaming() { return camera_->SourceOpen() && camera_->Streaming(); }
bool CameraChartSource::FileMode() { return camera_->FileMode() != 0; }
int CameraChartSource::FrameCount() { return camera_->FileMode() ? camera_->File().FrameCount() : 0; }
int CameraChartSource::ImageWidth() { return static_cast<int>(camera_->Width()); }
int CameraChartSource::ImageHeight() { return static_cast<int>(camera_->Height()); }
bool CameraChartSource::ReadFrame(const std::function<void(const FrameSlot&)>& read) {
    return camera_->Frame().Copy(read);
}
CameraROISlot& CameraChartSource::ROI(int n) { return camera_->ROI(n >= 0 && n < kROISlotCount ? n : 0); }
EngineHistogramConfig& CameraChartSource::ImageHistogramConfig() { return camera_->ImageHistogramConfig(); }
EngineProfileConfig& CameraChartSource::ImageProfileConfig() { return camera_->ImageProfileConfig(); }
float CameraChartSource::ToDisplay(float celsius) { return camera_->ConvertTemperature(celsius, 1); }
ChartFeedPtr CameraChartSource::FindChartFeed(HWND chart) { return camera_->FindChartFeed(chart); }
