#include <winsock2.h>

#include "app/camera/outputs/output_avi.h"

#include "app/camera/outputs/output_base.h"
#include "app/camera/outputs/output_naming.h"
#include "app/camera/thermal_camera.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

constexpr double kFrameMs = 1000.0 / OutputAVI::kFramesPerSecond;
// At most this many missed slots are filled at once (a long stall is not replayed frame by frame).
constexpr uint64_t kMaxCatchUp = 300;

uint64_t FileBytes(const CString& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &a)) return 0;
    return (uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

}  // namespace

OutputAVI::OutputAVI(ThermalCamera& camera, IROIExportDrawer* rois)
    : RecorderBase(camera, L"AVI", L":"), m_composer(camera, rois, true) {}

OutputAVI::~OutputAVI() { Stop(); }

double OutputAVI::ElapsedMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
}

bool OutputAVI::OpenVideo() {
    const SYSTEMTIME t = LocalNameTime();
    CString path;
    path.Format(L"%s\\%s_AVI_%s.avi", KindFolder(m_basePath, t, L"AVI").GetString(),
                SafeNamePart(m_camera.GetConnectAddress()).GetString(), NameClock(t).GetString());
    path = FirstFreePath(path);
    MakeFolder(FolderOf(path));
    m_filePath = path;
    m_folder = FolderOf(path);
    std::string ansi;
    if (!AnsiPath(path, ansi)) return false;
    try {
        return m_video.open(ansi, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kFramesPerSecond,
                            cv::Size(m_composer.Width(), m_composer.Height()), true);
    } catch (const cv::Exception&) {
        return false;
    }
}

void OutputAVI::CloseVideo() {
    try {
        if (m_video.isOpened()) m_video.release();
    } catch (const cv::Exception&) {
        // The file stays as far as it was written.
    }
}

void OutputAVI::StartRecording() {
    m_filePath.Empty();
    m_folder.Empty();
    m_composer.Prepare();
    m_last.release();
    m_framesDue = 0;
    m_framesTotal = 0;
    if (m_composer.Ready()) OpenVideo();
    // The schedule starts with the file.
    m_start = std::chrono::steady_clock::now();
    if (m_history) m_history->AddReport(20137, kStartRowColor, CString());
}

bool OutputAVI::Append(const cv::Mat& frame) {
    try {
        m_video.write(frame);
    } catch (const cv::Exception&) {
        return false;
    }
    ++m_framesTotal;
    return true;
}

bool OutputAVI::WriteFrame() {
    if (!m_video.isOpened() || !m_composer.Ready()) return false;
    const double elapsed = ElapsedMs();
    const uint64_t slot = uint64_t(std::floor(elapsed / kFrameMs));
    if (slot < m_framesDue) return true;  // woken early: the next slot is not due yet
    // Slots passed since the last frame get the picture before, so that the video's duration follows the
    // wall clock.
    uint64_t missed = slot - m_framesDue;
    if (missed > kMaxCatchUp) {
        m_framesDue = slot - kMaxCatchUp;
        missed = kMaxCatchUp;
    }
    if (!m_last.empty()) {
        for (uint64_t i = 0; i < missed; ++i)
            if (!Append(m_last)) return false;
    }
    m_framesDue = slot + 1;
    if (!m_composer.Compose()) return true;  // nothing published yet: nothing appended
    const bool read = m_composer.ReadPixels([&](const uint8_t* pixels, UINT stride, int width, int height) {
        try {
            const cv::Mat bgra(height, width, CV_8UC4, const_cast<uint8_t*>(pixels), stride);
            cv::cvtColor(bgra, m_picture, cv::COLOR_BGRA2BGR);
        } catch (const cv::Exception&) {
            return false;
        }
        return true;
    });
    if (!read) return false;
    cv::swap(m_last, m_picture);
    if (!Append(m_last)) return false;
    // Past the split size a new file takes over; no history row for a split.
    if (m_framesTotal % 30 == 0 && FileBytes(m_filePath) >= m_splitBytes) {
        CloseVideo();
        if (!OpenVideo()) return false;
    }
    return true;
}

DWORD OutputAVI::NextFrameWait() {
    const double wait = double(m_framesDue) * kFrameMs - ElapsedMs();
    return wait <= 0.0 ? 0 : DWORD(std::ceil(wait));
}

void OutputAVI::EndRecording() {
    CloseVideo();
    m_composer.Release();
    m_last.release();
    m_picture.release();
    if (m_history) m_history->AddReport(20138, kFinishRowColor, m_filePath);
}
