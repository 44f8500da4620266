/*
 * Answers each chart query by forwarding it to the camera, through a pointer this class does not
 * own, so the camera must outlive it. Nothing is cached here: every call asks the camera anew, and
 * two calls in a row may see different states.
 */
#include "app/charts/chart_source.h"

#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"

// The open check comes first, so a closed source reports not ready whatever its frame says.
bool CameraChartSource::FrameReady() { return camera_->SourceOpen() && camera_->Frame().Ready(); }
bool CameraChartSource::Streaming() { return camera_->SourceOpen() && camera_->Streaming(); }
bool CameraChartSource::FileMode() { return camera_->FileMode() != 0; }
// Without a recording this returns 0 and does not touch File().
int CameraChartSource::FrameCount() { return camera_->FileMode() ? camera_->File().FrameCount() : 0; }
int CameraChartSource::ImageWidth() { return static_cast<int>(camera_->Width()); }
int CameraChartSource::ImageHeight() { return static_cast<int>(camera_->Height()); }
bool CameraChartSource::ReadFrame(const std::function<void(const FrameSlot&)>& read) {
    return camera_->Frame().Copy(read);
}
ROISlotCopy CameraChartSource::ROICopy(int n) { return camera_->ROICopy(n); }
void CameraChartSource::EditROI(int n, const std::function<void(CameraROISlot&)>& edit) { camera_->EditROI(n, edit); }
EngineHistogramConfig CameraChartSource::ImageHistogramConfig() { return camera_->ImageHistogramConfig(); }
void CameraChartSource::SetImageHistogramConfig(const EngineHistogramConfig& config) {
    camera_->SetImageHistogramConfig(config);
}
EngineProfileConfig CameraChartSource::ImageProfileConfig() { return camera_->ImageProfileConfig(); }
void CameraChartSource::SetImageProfileConfig(const EngineProfileConfig& config) { camera_->SetImageProfileConfig(config); }
float CameraChartSource::ToDisplay(float celsius) { return camera_->ConvertTemperature(celsius, 1); }
ChartFeedPtr CameraChartSource::FindChartFeed(HWND chart) { return camera_->FindChartFeed(chart); }
