#include "app/charts/chart_source.h"

#include "app/camera/thermal_camera.h"

bool CameraChartSource::FrameReady() { return camera_->m_sourceOpen && camera_->m_published.load() != nullptr; }
bool CameraChartSource::Streaming() { return camera_->m_sourceOpen && camera_->m_streaming; }
bool CameraChartSource::FileMode() { return camera_->m_fileMode != 0; }
int CameraChartSource::FrameCount() { return camera_->m_fileMode ? camera_->File().FrameCount() : 0; }
int CameraChartSource::ImageWidth() { return static_cast<int>(camera_->m_width); }
int CameraChartSource::ImageHeight() { return static_cast<int>(camera_->m_height); }
const FrameSlot* CameraChartSource::Published() { return camera_->m_published.load(); }
CameraROISlot& CameraChartSource::ROI(int n) { return camera_->ROI(n >= 0 && n < kROISlotCount ? n : 0); }
EngineHistogramConfig& CameraChartSource::ImageHistogramConfig() { return camera_->m_image.histogram2Config; }
EngineProfileConfig& CameraChartSource::ImageProfileConfig() { return camera_->m_image.profileConfig; }
float CameraChartSource::ToDisplay(float celsius) { return camera_->ConvertTemperature(celsius, 1); }
ChartFeedPtr CameraChartSource::FindChartFeed(HWND chart) { return camera_->FindChartFeed(chart); }
