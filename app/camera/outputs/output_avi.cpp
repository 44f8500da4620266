#include <winsock2.h>

#include "app/camera/outputs/output_avi.h"

#include "app/camera/camera_log.h"
#include "app/camera/outputs/output_base.h"
#include "app/camera/outputs/output_file.h"
#include "app/camera/outputs/output_naming.h"
#include "app/camera/thermal_camera.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFrameMs = 1000.0 / OutputAVI::kFramesPerSecond;
// At most this many missed slots are filled at once (a long stall is not replayed frame by frame).
constexpr uint64_t kMaxCatchUp = 300;

}  // namespace

OutputAVI::OutputAVI(ThermalCamera& camera)
    : RecorderBase(camera, L"AVI", L":"), m_composer(camera, true) {}

OutputAVI::~OutputAVI() { Stop(); }

double OutputAVI::ElapsedMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
}

bool OutputAVI::OpenVideo() {
    const SYSTEMTIME t = LocalNameTime();
    CString path;
    path.Format(L"%s\\%s_AVI_%s.avi", KindFolder(m_basePath, t, L"AVI").GetString(),
                SourceNamePart(m_camera).GetString(), NameClock(t).GetString());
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

bool OutputAVI::StartRecording() {
    m_filePath.Empty();
    m_folder.Empty();
    m_composer.Prepare();
    m_last.release();
    m_framesDue = 0;
    m_framesTotal = 0;
    m_framesAtSizeCheck = 0;
    if (!m_composer.Ready() || !OpenVideo()) {
        CloseVideo();
        m_composer.Release();
        Fail(kVideoCreateFailed);
        return false;
    }
    // The schedule starts with the file.
    m_start = std::chrono::steady_clock::now();
    m_spaceCheckedMs = 0.0;
    if (m_history) m_history->AddReport(20137, kStartRowColor, CString());
    return true;
}

bool OutputAVI::RoomLeft() {
    uint64_t free = 0;
    if (m_freeSpace) {
        free = m_freeSpace(m_folder);
    } else {
        ULARGE_INTEGER available{};
        if (!GetDiskFreeSpaceExW(m_folder, &available, nullptr, nullptr)) return true;
        free = available.QuadPart;
    }
    // A few frames of the size written so far (a Motion-JPEG frame varies with the picture), at least a few
    // uncompressed ones before the first.
    const uint64_t written = FileSize(m_filePath);
    const uint64_t frame = m_framesTotal > 0 && written > 0
                               ? written / m_framesTotal
                               : uint64_t(m_composer.Width()) * uint64_t(m_composer.Height()) * 3;
    return free >= 4 * std::max<uint64_t>(frame, 1);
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
    if (!m_video.isOpened() || !m_composer.Ready()) {
        Fail(kVideoWriteFailed);
        return false;
    }
    const double elapsed = ElapsedMs();
    if (elapsed - m_spaceCheckedMs >= 1000.0 || m_spaceCheckedMs == 0.0) {
        m_spaceCheckedMs = std::max(elapsed, 1.0);
        if (!RoomLeft()) {
            CameraLog(L">> [E] < OutputAVI > %s: the disk is full.", m_filePath.GetString());
            Fail(kVideoDiskFull);
            return false;
        }
    }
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
            if (!Append(m_last)) {
                Fail(kVideoWriteFailed);
                return false;
            }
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
    if (read) cv::swap(m_last, m_picture);
    if (!read || !Append(m_last)) {
        Fail(kVideoWriteFailed);
        return false;
    }
    // Past the split size a new file takes over; no history row for a split. The finish row names the last
    // file written, also when the new one cannot be opened. The size is looked at every 30 frames appended:
    // a pass that caught up with missed slots may step over any multiple of 30.
    if (m_framesTotal - m_framesAtSizeCheck < 30) return true;
    m_framesAtSizeCheck = m_framesTotal;
    if (FileSize(m_filePath) >= m_splitBytes) {
        CloseVideo();
        const CString written = m_filePath;
        if (!OpenVideo()) {
            CameraLog(L">> [E] < OutputAVI > %s could not be created.", m_filePath.GetString());
            m_filePath = written;
            m_folder = FolderOf(written);
            Fail(kVideoWriteFailed);
            return false;
        }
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
